// A function of a library of the floor link_pdf.
int ProbeLinkValue() { return 3; }
