// A function of a library two floors up.
int ProbeRecordsValue() { return 7; }
