// The run-time routines that generated code calls through a register. Each follows its
// own register convention (arguments on the x87 stack, an integer in EAX, an array's
// element 0 address in EAX, listed values as address and count on the CPU stack), so
// C++ calls them only through kvtf_call_real1; otherwise only their addresses matter.
//
// Every routine consumes its arguments and leaves one value in ST(0), uses no more x87
// registers than its function-table row declares, and changes only the CPU registers
// noted here plus the one it is called through. Domain errors surface as the x87
// faults that the guarded call's control word unmasks (invalid, zero divide, overflow).
#pragma once

#include <cstdint>

#include "platform/extended10.h"

extern "C" {

// One real argument in ST(0), result in ST(0). Change EAX only; sign changes nothing.
void kvtf_rt_exp();
void kvtf_rt_sinh();
void kvtf_rt_cosh();
void kvtf_rt_tanh();
void kvtf_rt_cotanh();
void kvtf_rt_arcsinh();
void kvtf_rt_arccosh();
void kvtf_rt_arctanh();
void kvtf_rt_arccotanh();
void kvtf_rt_arcsin();
void kvtf_rt_arccos();
void kvtf_rt_sign();
// sign(x) (e^|x| - 1) / 2, the value sinh and cosh of one argument share (no row).
void kvtf_rt_half_expm1();

// Two real arguments as a function level leaves them: the first argument in ST(1), the
// second in ST(0); both are consumed and the result is left in ST(0).
void kvtf_rt_logn();        // logn(a, x): the logarithm of x to the base a; changes EAX
void kvtf_rt_fpwr();        // power(x, y): x to the power y; changes EAX, ECX, EDX
void kvtf_rt_fpwr_alt();    // the same, ending with five waits
void kvtf_rt_froot();       // root(x, d): the d-th root of x; changes EAX, EBX

// A real in ST(0) and an integer in EAX.
void kvtf_rt_ipwr();        // x to the power n; changes EAX, ECX, EDX
void kvtf_rt_ipwr_alt();    // the same, ending with five waits
void kvtf_rt_iroot();       // the n-th root of x; changes EAX, EBX (an even root of a
                            // negative x raises the integer division-by-zero fault)

// Factorial load: n in EAX, pushes n! from the table; changes EAX only. An n outside
// 0..1754 reads nothing and raises invalid operation.
void kvtf_rt_fact();

// Aggregates over an array: EAX = address of element 0, count in the 4 bytes before it.
// Called through ECX and change nothing else. An empty array gives 0 (prod 1).
void kvtf_rt_sum_f();   void kvtf_rt_sum_d();   void kvtf_rt_sum_x();   void kvtf_rt_sum_i();
void kvtf_rt_sumq_f();  void kvtf_rt_sumq_d();  void kvtf_rt_sumq_x();  void kvtf_rt_sumq_i();
void kvtf_rt_avr_f();   void kvtf_rt_avr_d();   void kvtf_rt_avr_x();   void kvtf_rt_avr_i();
void kvtf_rt_norm_f();  void kvtf_rt_norm_d();  void kvtf_rt_norm_x();  void kvtf_rt_norm_i();
void kvtf_rt_prod_f();  void kvtf_rt_prod_d();  void kvtf_rt_prod_x();  void kvtf_rt_prod_i();
void kvtf_rt_max_f();   void kvtf_rt_max_d();   void kvtf_rt_max_x();   void kvtf_rt_max_i();
void kvtf_rt_min_f();   void kvtf_rt_min_d();   void kvtf_rt_min_x();   void kvtf_rt_min_i();
void kvtf_rt_len();

// Aggregates over listed 10-byte values: address and count pushed on the CPU stack
// (count pushed first), removed by the routine (ret 8). Change EAX only. No values give
// 0 (prodd 1).
void kvtf_rt_sumd();
void kvtf_rt_sumqd();
void kvtf_rt_avrd();
void kvtf_rt_normd();
void kvtf_rt_prodd();
void kvtf_rt_maxd();
void kvtf_rt_mind();
void kvtf_rt_lend();

// Calls a routine of one real argument as generated code does, from C++ (cdecl): x on the
// x87 stack, the routine through EAX, its value returned in ST(0). Faults as the routine's.
long double kvtf_call_real1(void (*routine)(), long double x);

// 0! .. 1754! as 10-byte extended values, built before the first compile.
extern kvtf::Extended10 kvtf_factorial_table[1755];

}  // extern "C"

namespace kvtf::engine {

inline constexpr int kFactorialEntries = 1755;

// Fills kvtf_factorial_table (idempotent).
void build_factorial_table();

}  // namespace kvtf::engine
