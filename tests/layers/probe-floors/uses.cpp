// A library of the lowest floor that calls a function of a floor above.
int ProbeRecordsValue();
int ProbeUsesRecords() { return ProbeRecordsValue(); }
