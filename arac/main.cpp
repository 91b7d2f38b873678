// dy: drives the file-manager plugin by hand, one command per run.
#include "bellek.h"
#include "calistir.h"

int main(int argc, char** argv) { istemci::bellekAyarla(); return arac::calistir({argv + 1, argv + argc}); }
