// An English reason around the French tables: a device's own text.
#include <QFile>

QString ProbeDeviceErrorString(QFile& file) { return file.errorString(); }
