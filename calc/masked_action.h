// How the matrix windows run a button: the arithmetic with every x87 fault masked, whatever
// control word the caller runs under, so an overflow leaves infinities that the operations
// test for; a result too large for the memory is a failure like any other.
#pragma once

#include <new>
#include <stdexcept>

#include "platform/fpu_control.h"

namespace kvtf {

template <class Action, class OutOfMemory>
void run_masked(Action action, OutOfMemory out_of_memory) {
  const ControlWordScope masked(kLinuxDefaultControlWord);
  try {
    action();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const std::length_error&) {
    out_of_memory();
  }
}

}  // namespace kvtf
