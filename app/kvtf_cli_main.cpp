// kvtf-cli: the headless calculator. `kvtf-cli keys ...` drives the keypad, `matrix` and
// `lse` the matrix windows, the others the formula engine.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli_engine.h"
#include "app/cli_keys.h"
#include "app/cli_matrix.h"

// Dispatches kvtf-cli on its first argument. With no argument it prints the usage line and exits
// 1. Otherwise the arguments after the command become a list handed to the matching keys, levels,
// eval, code, derive, matrix or lse handler, whose return value is the exit code. Names must match
// exactly, so any other command is reported on stderr and exits 1.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvtf-cli keys [--panel] KEY... | keys --list | eval [--set N=V]... [--option A,B,C]... FORMULA | code FORMULA | levels FORMULA | derive [--order N] FORMULA | matrix [--a TEXT] [--b TEXT] [--c TEXT] [--const TEXT] [--select A|B|C] BUTTON... | lse [--jordan] TEXT\n");
    return 1;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "keys") return kvtf::run_keys(args);
  if (command == "levels") return kvtf::run_levels(args);
  if (command == "eval") return kvtf::run_eval(args);
  if (command == "code") return kvtf::run_code(args);
  if (command == "derive") return kvtf::run_derive(args);
  if (command == "matrix") return kvtf::run_matrix(args);
  if (command == "lse") return kvtf::run_lse(args);
  std::fprintf(stderr, "kvtf-cli: unknown command '%s'\n", command.c_str());
  return 1;
}
