// A library that calls a function of a floor below its own: allowed.
int ProbeLinkValue();
int ProbeUsesLink() { return ProbeLinkValue(); }
