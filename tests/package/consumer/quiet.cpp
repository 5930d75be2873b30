// Built with -Werror: KelVrmlA's own warnings (-Wconversion) would reject it,
// so it fails if they reach the code of the library's users.
int Truncate(double value) { return value; }
