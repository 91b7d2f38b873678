// dy: drives the file-manager plugin by hand, one command per run.
#include "calistir.h"

int main(int argc, char** argv) { return arac::calistir({argv + 1, argv + argc}); }
