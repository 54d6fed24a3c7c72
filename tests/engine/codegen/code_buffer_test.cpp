// The code buffer: every named instruction -> bytes and depth effect (golden), measuring
// mode, depth limit, register saves, result stores, jumps and constant cells.
#include "engine/codegen/code_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtf::engine {
namespace {

using Bytes = std::vector<uint8_t>;
using Emit = std::function<void(CodeBuffer&)>;

// Every byte of each value differs, so a swapped, shifted or truncated field shows up as a byte
// mismatch.
constexpr uint32_t kAddr = 0x12345678;  // appears as 78 56 34 12
constexpr uint32_t kImm = 0x11223344;   // appears as 44 33 22 11

// Emits into the caller's buffer rather than a fresh one, so the caller can read its depth
// afterwards, and returns a copy of all code written so far.
Bytes emitted(const Emit& emit, CodeBuffer& b) {
  emit(b);
  const auto code = b.code();
  return Bytes(code.begin(), code.end());
}

// depth is the net change in x87 stack depth that the instruction must record: +1 for a load, -1
// for a popping store or arithmetic, -2 for the compare-and-pop-both.
struct EmitterCase {
  const char* name;
  Emit emit;
  Bytes bytes;
  int32_t depth;
};

// Each expected sequence was confirmed once with a disassembler (objdump -D -b binary
// -mi386 -Mintel and llvm-mc --disassemble -triple=i386), not with this emitter.
const std::vector<EmitterCase>& emitter_cases() {
  // Built once on first use and shared by the byte test and the measuring test, so both check the
  // same instructions.
  static const std::vector<EmitterCase> cases = {
      {"fchs", [](CodeBuffer& b) { b.fchs(); }, {0xD9, 0xE0}, 0},
      {"fabs", [](CodeBuffer& b) { b.fabs_(); }, {0xD9, 0xE1}, 0},
      {"fld1", [](CodeBuffer& b) { b.fld1(); }, {0xD9, 0xE8}, 1},
      {"fldz", [](CodeBuffer& b) { b.fldz(); }, {0xD9, 0xEE}, 1},
      {"fldln2", [](CodeBuffer& b) { b.fldln2(); }, {0xD9, 0xED}, 1},
      {"fldlg2", [](CodeBuffer& b) { b.fldlg2(); }, {0xD9, 0xEC}, 1},
      {"fld st(0)", [](CodeBuffer& b) { b.fld_st0(); }, {0xD9, 0xC0}, 1},
      {"fxch", [](CodeBuffer& b) { b.fxch(); }, {0xD9, 0xC9}, 0},
      {"fmul st,st(0)", [](CodeBuffer& b) { b.fsquare(); }, {0xD8, 0xC8}, 0},
      {"faddp", [](CodeBuffer& b) { b.faddp(); }, {0xDE, 0xC1}, -1},
      {"fsubp", [](CodeBuffer& b) { b.fsubp(); }, {0xDE, 0xE9}, -1},
      {"fsubrp", [](CodeBuffer& b) { b.fsubrp(); }, {0xDE, 0xE1}, -1},
      {"fmulp", [](CodeBuffer& b) { b.fmulp(); }, {0xDE, 0xC9}, -1},
      {"fdivp", [](CodeBuffer& b) { b.fdivp(); }, {0xDE, 0xF9}, -1},
      {"fdivrp", [](CodeBuffer& b) { b.fdivrp(); }, {0xDE, 0xF1}, -1},
      {"arith_pop sub", [](CodeBuffer& b) { b.arith_pop(ArithOp::kSub); }, {0xDE, 0xE9}, -1},
      {"arith_pop divr", [](CodeBuffer& b) { b.arith_pop(ArithOp::kDivr); }, {0xDE, 0xF1}, -1},
      {"fadd st,st(2)", [](CodeBuffer& b) { b.fadd_st2(); }, {0xD8, 0xC2}, 0},
      {"fstp st(0)", [](CodeBuffer& b) { b.fstp_st0(); }, {0xDD, 0xD8}, -1},
      {"fstp st(1)", [](CodeBuffer& b) { b.fstp_st1(); }, {0xDD, 0xD9}, -1},
      {"fsin", [](CodeBuffer& b) { b.fsin(); }, {0xD9, 0xFE}, 0},
      {"fcos", [](CodeBuffer& b) { b.fcos(); }, {0xD9, 0xFF}, 0},
      {"fsincos", [](CodeBuffer& b) { b.fsincos(); }, {0xD9, 0xFB}, 1},
      {"fsqrt", [](CodeBuffer& b) { b.fsqrt(); }, {0xD9, 0xFA}, 0},
      {"frndint", [](CodeBuffer& b) { b.frndint(); }, {0xD9, 0xFC}, 0},
      {"fptan", [](CodeBuffer& b) { b.fptan(); }, {0xD9, 0xF2}, 1},
      {"fpatan", [](CodeBuffer& b) { b.fpatan(); }, {0xD9, 0xF3}, -1},
      {"fyl2x", [](CodeBuffer& b) { b.fyl2x(); }, {0xD9, 0xF1}, -1},
      {"fscale", [](CodeBuffer& b) { b.fscale(); }, {0xD9, 0xFD}, 0},
      {"fcompp; fnstsw ax; sahf", [](CodeBuffer& b) { b.fcompp_fnstsw_sahf(); },
       {0xDE, 0xD9, 0xDF, 0xE0, 0x9E}, -2},

      {"fld float", [](CodeBuffer& b) { b.fld_mem(1, kAddr); }, {0xD9, 0x05, 0x78, 0x56, 0x34, 0x12}, 1},
      {"fld double", [](CodeBuffer& b) { b.fld_mem(2, kAddr); }, {0xDD, 0x05, 0x78, 0x56, 0x34, 0x12}, 1},
      {"fld extended", [](CodeBuffer& b) { b.fld_mem(3, kAddr); }, {0xDB, 0x2D, 0x78, 0x56, 0x34, 0x12}, 1},
      {"fild", [](CodeBuffer& b) { b.fld_mem(4, kAddr); }, {0xDB, 0x05, 0x78, 0x56, 0x34, 0x12}, 1},
      {"fild (format 10)", [](CodeBuffer& b) { b.fld_mem(10, kAddr); }, {0xDB, 0x05, 0x78, 0x56, 0x34, 0x12}, 1},
      {"fstp float", [](CodeBuffer& b) { b.fstp_mem(1, kAddr); }, {0xD9, 0x1D, 0x78, 0x56, 0x34, 0x12}, -1},
      {"fstp double", [](CodeBuffer& b) { b.fstp_mem(2, kAddr); }, {0xDD, 0x1D, 0x78, 0x56, 0x34, 0x12}, -1},
      {"fstp extended", [](CodeBuffer& b) { b.fstp_mem(3, kAddr); }, {0xDB, 0x3D, 0x78, 0x56, 0x34, 0x12}, -1},
      {"fistp", [](CodeBuffer& b) { b.fstp_mem(4, kAddr); }, {0xDB, 0x1D, 0x78, 0x56, 0x34, 0x12}, -1},
      {"fst float", [](CodeBuffer& b) { b.fst_mem(1, kAddr); }, {0xD9, 0x15, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fst double", [](CodeBuffer& b) { b.fst_mem(2, kAddr); }, {0xDD, 0x15, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fst extended = fld st(0); fstp", [](CodeBuffer& b) { b.fst_mem(3, kAddr); },
       {0xD9, 0xC0, 0xDB, 0x3D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fst int = fld st(0); fistp", [](CodeBuffer& b) { b.fst_mem(4, kAddr); },
       {0xD9, 0xC0, 0xDB, 0x1D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fadd float", [](CodeBuffer& b) { b.arith_mem(ArithOp::kAdd, 1, kAddr); }, {0xD8, 0x05, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fmul float", [](CodeBuffer& b) { b.arith_mem(ArithOp::kMul, 1, kAddr); }, {0xD8, 0x0D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fsub float", [](CodeBuffer& b) { b.arith_mem(ArithOp::kSub, 1, kAddr); }, {0xD8, 0x25, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fsubr float", [](CodeBuffer& b) { b.arith_mem(ArithOp::kSubr, 1, kAddr); }, {0xD8, 0x2D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fdiv float", [](CodeBuffer& b) { b.arith_mem(ArithOp::kDiv, 1, kAddr); }, {0xD8, 0x35, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fdivr float", [](CodeBuffer& b) { b.arith_mem(ArithOp::kDivr, 1, kAddr); }, {0xD8, 0x3D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fadd double", [](CodeBuffer& b) { b.arith_mem(ArithOp::kAdd, 2, kAddr); }, {0xDC, 0x05, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fmul double", [](CodeBuffer& b) { b.arith_mem(ArithOp::kMul, 2, kAddr); }, {0xDC, 0x0D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fsub double", [](CodeBuffer& b) { b.arith_mem(ArithOp::kSub, 2, kAddr); }, {0xDC, 0x25, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fsubr double", [](CodeBuffer& b) { b.arith_mem(ArithOp::kSubr, 2, kAddr); }, {0xDC, 0x2D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fdiv double", [](CodeBuffer& b) { b.arith_mem(ArithOp::kDiv, 2, kAddr); }, {0xDC, 0x35, 0x78, 0x56, 0x34, 0x12}, 0},
      {"fdivr double", [](CodeBuffer& b) { b.arith_mem(ArithOp::kDivr, 2, kAddr); }, {0xDC, 0x3D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"sub extended = fld tbyte; fsubp", [](CodeBuffer& b) { b.arith_mem(ArithOp::kSub, 3, kAddr); },
       {0xDB, 0x2D, 0x78, 0x56, 0x34, 0x12, 0xDE, 0xE9}, 0},
      {"divr int = fild; fdivrp", [](CodeBuffer& b) { b.arith_mem(ArithOp::kDivr, 4, kAddr); },
       {0xDB, 0x05, 0x78, 0x56, 0x34, 0x12, 0xDE, 0xF1}, 0},
      {"fldcw", [](CodeBuffer& b) { b.fldcw(kAddr); }, {0xD9, 0x2D, 0x78, 0x56, 0x34, 0x12}, 0},

      {"fstp [esp] float", [](CodeBuffer& b) { b.fstp_esp(1, 0); }, {0xD9, 0x1C, 0x24}, -1},
      {"fstp [esp] double", [](CodeBuffer& b) { b.fstp_esp(2, 0); }, {0xDD, 0x1C, 0x24}, -1},
      {"fstp [esp] extended", [](CodeBuffer& b) { b.fstp_esp(3, 0); }, {0xDB, 0x3C, 0x24}, -1},
      {"fistp [esp]", [](CodeBuffer& b) { b.fstp_esp(4, 0); }, {0xDB, 0x1C, 0x24}, -1},
      {"fstp [esp+8] float", [](CodeBuffer& b) { b.fstp_esp(1, 8); }, {0xD9, 0x9C, 0x24, 8, 0, 0, 0}, -1},
      {"fstp [esp+8] double", [](CodeBuffer& b) { b.fstp_esp(2, 8); }, {0xDD, 0x9C, 0x24, 8, 0, 0, 0}, -1},
      {"fstp [esp+8] extended", [](CodeBuffer& b) { b.fstp_esp(3, 8); }, {0xDB, 0xBC, 0x24, 8, 0, 0, 0}, -1},
      {"fistp [esp+8]", [](CodeBuffer& b) { b.fstp_esp(4, 8); }, {0xDB, 0x9C, 0x24, 8, 0, 0, 0}, -1},

      {"mov [addr],eax", [](CodeBuffer& b) { b.mov_mem_eax(kAddr); }, {0x89, 0x05, 0x78, 0x56, 0x34, 0x12}, 0},
      {"mov eax,[addr]", [](CodeBuffer& b) { b.mov_eax_mem(kAddr); }, {0x8B, 0x05, 0x78, 0x56, 0x34, 0x12}, 0},
      {"mov ebx,[addr]", [](CodeBuffer& b) { b.mov_ebx_mem(kAddr); }, {0x8B, 0x1D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"add eax,[addr]", [](CodeBuffer& b) { b.add_eax_mem(kAddr); }, {0x03, 0x05, 0x78, 0x56, 0x34, 0x12}, 0},
      {"sub eax,[addr]", [](CodeBuffer& b) { b.sub_eax_mem(kAddr); }, {0x2B, 0x05, 0x78, 0x56, 0x34, 0x12}, 0},
      {"imul dword [addr]", [](CodeBuffer& b) { b.imul_mem(kAddr); }, {0xF7, 0x2D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"neg eax", [](CodeBuffer& b) { b.neg_eax(); }, {0xF7, 0xD8}, 0},
      {"neg ebx", [](CodeBuffer& b) { b.neg_ebx(); }, {0xF7, 0xDB}, 0},
      {"add eax,ebx", [](CodeBuffer& b) { b.add_eax_ebx(); }, {0x01, 0xD8}, 0},
      {"imul ebx,[addr]", [](CodeBuffer& b) { b.imul_ebx_mem(kAddr); }, {0x0F, 0xAF, 0x1D, 0x78, 0x56, 0x34, 0x12}, 0},
      {"mov eax,[esp+8]", [](CodeBuffer& b) { b.reload_saved(Reg::kEax, 8); }, {0x8B, 0x44, 0x24, 8}, 0},
      {"mov ebx,[esp+4]", [](CodeBuffer& b) { b.reload_saved(Reg::kEbx, 4); }, {0x8B, 0x5C, 0x24, 4}, 0},
      {"mov ecx,[esp+0]", [](CodeBuffer& b) { b.reload_saved(Reg::kEcx, 0); }, {0x8B, 0x4C, 0x24, 0}, 0},
      {"mov edx,[esp+12]", [](CodeBuffer& b) { b.reload_saved(Reg::kEdx, 12); }, {0x8B, 0x54, 0x24, 12}, 0},
      {"and eax,1", [](CodeBuffer& b) { b.and_eax_imm8(1); }, {0x83, 0xE0, 0x01}, 0},
      {"cmp eax,imm", [](CodeBuffer& b) { b.cmp_eax_imm32(kImm); }, {0x3D, 0x44, 0x33, 0x22, 0x11}, 0},

      {"mov ebx,[ebx]", [](CodeBuffer& b) { b.mov_ebx_deref(); }, {0x8B, 0x1B}, 0},
      {"fld float element", [](CodeBuffer& b) { b.fld_element(1); }, {0xD9, 0x04, 0x83}, 1},
      {"fld double element", [](CodeBuffer& b) { b.fld_element(2); }, {0xDD, 0x04, 0xC3}, 1},
      {"fld extended element", [](CodeBuffer& b) { b.fld_element(3); }, {0x8D, 0x04, 0x80, 0xDB, 0x2C, 0x43}, 1},
      {"fild element", [](CodeBuffer& b) { b.fld_element(4); }, {0xDB, 0x04, 0x83}, 1},
      {"lea ecx,[ecx+eax*8]", [](CodeBuffer& b) { b.lea_ecx_ecx_eax8(); }, {0x8D, 0x0C, 0xC1}, 0},
      {"lea eax,[ecx+eax*2]", [](CodeBuffer& b) { b.lea_eax_ecx_eax2(); }, {0x8D, 0x04, 0x41}, 0},
      {"fld tbyte [eax]", [](CodeBuffer& b) { b.fld_ext_at_eax(); }, {0xDB, 0x28}, 1},

      {"mov eax,imm", [](CodeBuffer& b) { b.mov_imm(Reg::kEax, kImm); }, {0xB8, 0x44, 0x33, 0x22, 0x11}, 0},
      {"mov ebx,imm", [](CodeBuffer& b) { b.mov_imm(Reg::kEbx, kImm); }, {0xBB, 0x44, 0x33, 0x22, 0x11}, 0},
      {"mov ecx,imm", [](CodeBuffer& b) { b.mov_imm(Reg::kEcx, kImm); }, {0xB9, 0x44, 0x33, 0x22, 0x11}, 0},
      {"mov edx,imm", [](CodeBuffer& b) { b.mov_imm(Reg::kEdx, kImm); }, {0xBA, 0x44, 0x33, 0x22, 0x11}, 0},
      {"push imm", [](CodeBuffer& b) { b.push_imm(kImm); }, {0x68, 0x44, 0x33, 0x22, 0x11}, 0},
      {"push [addr]", [](CodeBuffer& b) { b.push_mem(kAddr); }, {0xFF, 0x35, 0x78, 0x56, 0x34, 0x12}, 0},
      {"add esp,8", [](CodeBuffer& b) { b.add_esp(8); }, {0x81, 0xC4, 8, 0, 0, 0}, 0},
      {"add esp,0 is nothing", [](CodeBuffer& b) { b.add_esp(0); }, {}, 0},
      {"sub esp,12", [](CodeBuffer& b) { b.sub_esp(12); }, {0x81, 0xEC, 12, 0, 0, 0}, 0},
      {"sub esp,0 is nothing", [](CodeBuffer& b) { b.sub_esp(0); }, {}, 0},
      {"call eax", [](CodeBuffer& b) { b.call_reg(Reg::kEax); }, {0xFF, 0xD0}, 0},
      {"call ebx", [](CodeBuffer& b) { b.call_reg(Reg::kEbx); }, {0xFF, 0xD3}, 0},
      {"call ecx", [](CodeBuffer& b) { b.call_reg(Reg::kEcx); }, {0xFF, 0xD1}, 0},
      {"jmp rel32", [](CodeBuffer& b) { b.jmp_rel32(); }, {0xE9, 0, 0, 0, 0}, 0},
      {"jmp rel8", [](CodeBuffer& b) { b.jmp_rel8(); }, {0xEB, 0}, 0},
      {"jbe rel8", [](CodeBuffer& b) { b.jcc_rel8(Cond::kBelowOrEqual); }, {0x76, 0}, 0},
      {"je rel8", [](CodeBuffer& b) { b.jcc_rel8(Cond::kEqual); }, {0x74, 0}, 0},
      {"push eax..edi", [](CodeBuffer& b) { for (int r = 1; r <= 8; ++r) b.push_reg(Reg(r)); },
       {0x50, 0x53, 0x51, 0x52, 0x54, 0x55, 0x56, 0x57}, 0},
      {"pop eax..edi", [](CodeBuffer& b) { for (int r = 1; r <= 8; ++r) b.pop_reg(Reg(r)); },
       {0x58, 0x5B, 0x59, 0x5A, 0x5C, 0x5D, 0x5E, 0x5F}, 0},
      {"ret", [](CodeBuffer& b) { b.ret(); }, {0xC3}, 0},
  };
  return cases;
}

// Each case gets a fresh buffer, so the expected bytes are the instruction alone, with no saves
// and no return.
TEST(CodeBuffer, EachInstructionAppendsItsBytesAndChangesTheDepth) {
  for (const EmitterCase& c : emitter_cases()) {
    CodeBuffer b;
    b.change_depth(3);  // room for the pops
    EXPECT_EQ(emitted(c.emit, b), c.bytes) << c.name;
    EXPECT_EQ(b.depth(), 3 + c.depth) << c.name;
  }
}

// In both mode 2 and mode 3 every instruction must write no byte yet change the depth exactly as
// it does when emitting.
TEST(CodeBuffer, MeasuringAppendsNothingButCountsDepth) {
  for (int32_t mode : {2, 3}) {
    for (const EmitterCase& c : emitter_cases()) {
      CodeBuffer b;
      b.set_mode(mode);
      b.change_depth(3);
      EXPECT_TRUE(emitted(c.emit, b).empty()) << c.name;
      EXPECT_EQ(b.depth(), 3 + c.depth) << c.name;
    }
  }
  // Depths run 1, 2, 3, 2, 1, so the peak is 3 and the final depth 1. The call still records ECX
  // as used even though nothing is written.
  CodeBuffer b;
  b.set_mode(kModeMeasure);
  b.fld1();
  b.fld_mem(3, kAddr);
  b.fld1();
  b.faddp();
  b.faddp();
  b.call_reg(Reg::kEcx);
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.max_depth(), 3);
  EXPECT_EQ(b.depth(), 1);
  EXPECT_TRUE(b.is_used(Reg::kEcx));
  // finish adds neither saves nor a return while measuring, so the size stays 0.
  b.finish({});
  EXPECT_EQ(b.size(), 0u);
}

// Each case loads 1 and then stores through the register, so every expected run starts with the
// fld1 bytes and the depth returns to 0.
TEST(CodeBuffer, StoreThroughARegister) {
  struct Case {
    Reg reg;
    int32_t format;
    int32_t disp;
    Bytes bytes;
  };
  // A zero displacement takes the short form without a displacement field. Any other value, even
  // 8, is written as four little-endian bytes: -4 becomes FC FF FF FF and 0x100 becomes 00 01 00
  // 00. Format 10 encodes like format 4.
  const Case cases[] = {
      {Reg::kEax, 1, 0, {0xD9, 0x18}}, {Reg::kEax, 2, 0, {0xDD, 0x18}},
      {Reg::kEax, 3, 0, {0xDB, 0x38}}, {Reg::kEax, 4, 0, {0xDB, 0x18}},
      {Reg::kEbx, 1, 0, {0xD9, 0x1B}}, {Reg::kEbx, 2, 0, {0xDD, 0x1B}},
      {Reg::kEbx, 3, 0, {0xDB, 0x3B}}, {Reg::kEbx, 4, 0, {0xDB, 0x1B}},
      {Reg::kEcx, 1, 0, {0xD9, 0x19}}, {Reg::kEcx, 2, 0, {0xDD, 0x19}},
      {Reg::kEcx, 3, 0, {0xDB, 0x39}}, {Reg::kEcx, 4, 0, {0xDB, 0x19}},
      {Reg::kEdx, 1, 0, {0xD9, 0x1A}}, {Reg::kEdx, 2, 0, {0xDD, 0x1A}},
      {Reg::kEdx, 3, 0, {0xDB, 0x3A}}, {Reg::kEdx, 10, 0, {0xDB, 0x1A}},
      {Reg::kEax, 1, 16, {0xD9, 0x98, 16, 0, 0, 0}}, {Reg::kEax, 2, 16, {0xDD, 0x98, 16, 0, 0, 0}},
      {Reg::kEax, 3, 16, {0xDB, 0xB8, 16, 0, 0, 0}}, {Reg::kEax, 4, 16, {0xDB, 0x98, 16, 0, 0, 0}},
      {Reg::kEcx, 1, -4, {0xD9, 0x99, 0xFC, 0xFF, 0xFF, 0xFF}},
      {Reg::kEcx, 3, 0x100, {0xDB, 0xB9, 0, 1, 0, 0}},
      {Reg::kEdx, 2, 8, {0xDD, 0x9A, 8, 0, 0, 0}}, {Reg::kEdx, 3, 8, {0xDB, 0xBA, 8, 0, 0, 0}},
      {Reg::kEbx, 4, 8, {0xDB, 0x9B, 8, 0, 0, 0}}, {Reg::kEbx, 3, 8, {0xDB, 0xBB, 8, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CodeBuffer b;
    b.fld1();
    b.fstp_through(c.reg, c.format, c.disp);
    Bytes want = {0xD9, 0xE8};
    want.insert(want.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Bytes(b.code().begin(), b.code().end()), want)
        << static_cast<int>(c.reg) << " " << c.format << " " << c.disp;
    EXPECT_EQ(b.depth(), 0);
  }
}

// The cases show the mask bits: 0x01 for EAX, 0x02 for EBX, 0x04 for ECX, 0x08 for EDX. The status
// word read into AX counts as a write to EAX.
TEST(CodeBuffer, RegisterFlagsFollowTheWrittenRegisters) {
  struct Case {
    const char* name;
    Emit emit;
    uint32_t mask;
  };
  const Case cases[] = {
      {"x87 only", [](CodeBuffer& b) { b.fld1(); b.fld_mem(3, kAddr); b.faddp(); }, 0},
      {"status to AX", [](CodeBuffer& b) { b.fcompp_fnstsw_sahf(); }, 0x01},
      {"call eax", [](CodeBuffer& b) { b.call_reg(Reg::kEax); }, 0x01},
      {"call ebx", [](CodeBuffer& b) { b.call_reg(Reg::kEbx); }, 0x02},
      {"call ecx", [](CodeBuffer& b) { b.call_reg(Reg::kEcx); }, 0x04},
      {"mov edx,imm", [](CodeBuffer& b) { b.mov_imm(Reg::kEdx, 1); }, 0x08},
      // The one-operand IMUL writes EDX too, so EDX is saved around the function.
      {"integer short form", [](CodeBuffer& b) {
         // 0x09 is the EAX bit together with the EDX bit.
         b.mov_eax_mem(kAddr); b.imul_mem(kAddr); b.add_eax_mem(kAddr); b.mov_mem_eax(kAddr);
       }, 0x09},
      {"second term through EBX", [](CodeBuffer& b) {
         // The EBX load and the add into EAX give the EAX and EBX bits, 0x03.
         b.mov_ebx_mem(kAddr); b.imul_ebx_mem(kAddr); b.neg_ebx(); b.add_eax_ebx();
       }, 0x03},
      {"array element", [](CodeBuffer& b) { b.mov_ebx_deref(); b.fld_element(3); }, 0x03},
      {"clobber mask", [](CodeBuffer& b) { b.mark_clobbers(0x85); }, 0x85},
      {"pushes and stack adjustments", [](CodeBuffer& b) {
         // Pushes and ESP adjustments set no bit, so ESP is never saved by finish.
         b.push_imm(1); b.push_mem(kAddr); b.add_esp(8); b.sub_esp(4);
       }, 0},
  };
  for (const Case& c : cases) {
    CodeBuffer b;
    c.emit(b);
    EXPECT_EQ(b.used_mask(), c.mask) << c.name;
  }
}

// The default descriptor adds no result store, so the output is the saves, the body, the restores
// and the return.
Bytes finished(const Emit& body, const ResultDescriptor& result = {}) {
  CodeBuffer b;
  body(b);
  b.finish(result);
  return Bytes(b.code().begin(), b.code().end());
}

TEST(CodeBuffer, UsedRegistersAreSavedAroundTheWholeFunction) {
  struct Case {
    const char* name;
    Emit body;
    Bytes bytes;
  };
  const Case cases[] = {
      {"no register: no saves", [](CodeBuffer& b) { b.fld1(); b.fsqrt(); },
       {0xD9, 0xE8, 0xD9, 0xFA, 0xC3}},
      {"call through EAX", [](CodeBuffer& b) {
         // EAX is used once, so there is one push in front of the body and one pop just before the
         // return.
         b.fld1(); b.mov_imm(Reg::kEax, kImm); b.call_reg(Reg::kEax);
       }, {0x50, 0xD9, 0xE8, 0xB8, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xD0, 0x58, 0xC3}},
      {"flag order, pops reversed, both flag sets", [](CodeBuffer& b) {
         // The registers are marked in the order ESI, ECX, EAX, yet they are pushed in register
         // order (EAX, ECX, ESI) and popped in reverse. Forced and used registers are saved alike.
         b.fld1(); b.set_forced(Reg::kEsi, true); b.call_reg(Reg::kEcx); b.mark_clobbers(0x01);
       }, {0x50, 0x51, 0x56, 0xD9, 0xE8, 0xFF, 0xD1, 0x5E, 0x59, 0x58, 0xC3}},
      {"a forced flag taken back", [](CodeBuffer& b) {
         // Clearing the forced flag removes ESI from the saves, so only the body and the return
         // remain.
         b.fld1(); b.set_forced(Reg::kEdi, true); b.set_forced(Reg::kEdi, false);
       }, {0xD9, 0xE8, 0xC3}},
  };
  for (const Case& c : cases) EXPECT_EQ(finished(c.body), c.bytes) << c.name;

  // An integer cell and a routine call through EAX: exactly one 50 and one 58.
  CodeBuffer b;
  // A format-4 cell with kConstAlways is always created, and fld_const then loads it as an integer
  // through its embedded address.
  const ConstRef n = b.add_constant(3, 4, kConstAlways);
  b.fld_const(n);
  b.mov_imm(Reg::kEax, kImm);
  b.call_reg(Reg::kEax);
  // Marking EAX again after the call adds nothing: a register is saved once however often it is
  // marked.
  b.mark_clobbers(0x01);
  b.finish({});
  const Bytes code(b.code().begin(), b.code().end());
  // The cell's address is embedded in the code and may hold any byte, so the saves are
  // checked by position: one push before the first instruction, one pop after the call.
  ASSERT_GE(code.size(), 6u);
  EXPECT_EQ(code[0], 0x50);
  EXPECT_EQ(code[1], 0xDB);  // fild of the integer cell
  EXPECT_EQ(code[code.size() - 3], 0xD0);  // the end of the call through EAX
  EXPECT_EQ(code[code.size() - 2], 0x58);
  EXPECT_EQ(code.back(), 0xC3);
}

TEST(CodeBuffer, SavedRegistersAreFoundOnTheStack) {
  CodeBuffer b;
  b.mark_used(Reg::kEdx);
  b.mark_used(Reg::kEax);
  b.set_forced(Reg::kEbx, true);
  // pushed EAX, EBX, EDX: EDX at [ESP], EBX at [ESP+4], EAX at [ESP+8]
  EXPECT_EQ(b.saved_displacement(Reg::kEax), 8);
  // Each saved register takes 4 bytes and the last one pushed sits at [ESP]. Forced registers
  // count as saved.
  EXPECT_EQ(b.saved_displacement(Reg::kEbx), 4);
  EXPECT_EQ(b.saved_displacement(Reg::kEdx), 0);
  // ECX was neither used nor forced, so it has no saved slot and the answer is -1.
  EXPECT_EQ(b.saved_displacement(Reg::kEcx), -1);
}

// The descriptor holds location, format and displacement. Location 0, or format 0, means no store.
// Locations 1 to 4 store through EAX, EBX, ECX and EDX, as in the register table. Location 5
// stores at [ESP+displacement], and any other location is an absolute address.
TEST(CodeBuffer, ResultStoreFollowsTheRestoresThenReturn) {
  struct Case {
    ResultDescriptor result;
    Bytes store;
  };
  const Case cases[] = {
      {{0, 3, 0}, {}},
      {{1, 0, 0}, {}},
      {{1, 1, 0}, {0xD9, 0x18}},
      {{1, 3, 0}, {0xDB, 0x38}},
      {{2, 2, 0}, {0xDD, 0x1B}},
      {{3, 4, 0}, {0xDB, 0x19}},
      {{4, 3, 0}, {0xDB, 0x3A}},
      {{1, 2, 12}, {0xDD, 0x98, 12, 0, 0, 0}},
      {{2, 3, 8}, {0xDB, 0xBB, 8, 0, 0, 0}},
      {{4, 1, 4}, {0xD9, 0x9A, 4, 0, 0, 0}},
      {{5, 1, 0}, {0xD9, 0x1C, 0x24}},
      {{5, 3, 0}, {0xDB, 0x3C, 0x24}},
      {{5, 3, 8}, {0xDB, 0xBC, 0x24, 0x08, 0x00, 0x00, 0x00}},
      {{5, 2, 4}, {0xDD, 0x9C, 0x24, 4, 0, 0, 0}},
      {{5, 4, 4}, {0xDB, 0x9C, 0x24, 4, 0, 0, 0}},
      {{kAddr, 3, 0}, {0xDB, 0x3D, 0x78, 0x56, 0x34, 0x12}},
      {{kAddr, 2, 0}, {0xDD, 0x1D, 0x78, 0x56, 0x34, 0x12}},
      {{kAddr, 4, 0}, {0xDB, 0x1D, 0x78, 0x56, 0x34, 0x12}},
      // an address above 2 GiB is still an address, not a register
      {{0xBFFF0010u, 1, 0}, {0xD9, 0x1D, 0x10, 0x00, 0xFF, 0xBF}},
  };
  // The body uses no register, so the expected code is just fld1, the store and the return.
  for (const Case& c : cases) {
    Bytes want = {0xD9, 0xE8};
    want.insert(want.end(), c.store.begin(), c.store.end());
    want.push_back(0xC3);
    EXPECT_EQ(finished([](CodeBuffer& b) { b.fld1(); }, c.result), want)
        << c.result.location << " " << c.result.format << " " << c.result.displacement;
  }
  // The store through EBX comes after EBX is restored: the caller's pointer.
  EXPECT_EQ(finished([](CodeBuffer& b) { b.fld1(); b.call_reg(Reg::kEbx); }, {2, 3, 0}),
            (Bytes{0x53, 0xD9, 0xE8, 0xFF, 0xD3, 0x5B, 0xDB, 0x3B, 0xC3}));
}

// jcc_rel32 and jmp_rel32 return the offset of their 4-byte field, and a rel32 counts from the end
// of that field. The conditional field starts at 11, so 22 - 15 = 7; the jump field ends at 22,
// which is else_start, and fldz makes 24 - 22 = 2.
TEST(CodeBuffer, JumpsArePatchedWhereTheyWereRecorded) {
  CodeBuffer b;
  b.fld1();
  b.fld1();
  b.fcompp_fnstsw_sahf();
  const std::size_t conditional = b.jcc_rel32(cond_for_comparison(5));
  b.fld1();
  const std::size_t over_else = b.jmp_rel32();
  const std::size_t else_start = b.size();
  b.fldz();
  b.patch_rel32(conditional, static_cast<int32_t>(else_start - (conditional + 4)));
  b.patch_rel32(over_else, static_cast<int32_t>(b.size() - else_start));
  EXPECT_EQ(Bytes(b.code().begin(), b.code().end()),
            (Bytes{0xD9, 0xE8, 0xD9, 0xE8, 0xDE, 0xD9, 0xDF, 0xE0, 0x9E,
                   0x0F, 0x82, 7, 0, 0, 0,  // over fld1 and the jmp
                   0xD9, 0xE8, 0xE9, 2, 0, 0, 0, 0xD9, 0xEE}));
  EXPECT_EQ(b.depth(), 2);  // the compare took two, each branch pushed one
  // Reading the status word into AX marks EAX as used.
  EXPECT_TRUE(b.is_used(Reg::kEax));
  // Patching two bytes before the end would run a 4-byte field past the code, so it throws
  // std::out_of_range.
  EXPECT_THROW(b.patch_rel32(b.size() - 2, 0), std::out_of_range);
}

TEST(CodeBuffer, ComparisonKindsChooseTheConditionByte) {
  const std::pair<int32_t, uint8_t> cases[] = {
      {2, 0x84}, {3, 0x83}, {4, 0x86}, {5, 0x82}, {6, 0x87}, {7, 0x85}};
  // Kinds 2 to 7 each choose the second byte of the 0F-prefixed conditional jump, and kinds 1 and
  // 8 are refused.
  for (const auto& [kind, byte] : cases) {
    CodeBuffer b;
    b.jcc_rel32(cond_for_comparison(kind));
    EXPECT_EQ(Bytes(b.code().begin(), b.code().end()), (Bytes{0x0F, byte, 0, 0, 0, 0})) << kind;
  }
  EXPECT_THROW(cond_for_comparison(1), std::invalid_argument);
  EXPECT_THROW(cond_for_comparison(8), std::invalid_argument);
}

// With a limit of 3, three loads stay within it and a fourth exceeds it. max_depth records that
// peak of 4 even after the pops.
TEST(CodeBuffer, DepthLimitSetsOverflowOnlyWhileAccounting) {
  CodeBuffer b;
  b.set_depth_limit(3);
  for (int i = 0; i < 3; ++i) b.fld1();
  EXPECT_FALSE(b.overflow());
  b.fld_st0();
  EXPECT_TRUE(b.overflow());
  b.fstp_st0();
  b.fstp_st0();
  EXPECT_TRUE(b.overflow());  // stays set for the rest of the attempt
  EXPECT_EQ(b.max_depth(), 4);

  // A row's own code is copied with accounting suspended.
  EXPECT_TRUE(b.set_accounting(false));
  b.fld1();
  b.fld1();
  EXPECT_EQ(b.depth(), 2);
  // The code so far is 3 fld1, fld st(0), 2 fstp and 2 fld1, 8 instructions of 2 bytes each,
  // making 16.
  EXPECT_EQ(b.size(), 16u);  // the bytes are still written
  EXPECT_FALSE(b.set_accounting(true));

  // The per-level maximum starts again at each level.
  b.begin_level();
  b.fld1();
  b.fstp_st0();
  EXPECT_EQ(b.level_max_depth(), 3);
  EXPECT_EQ(b.max_depth(), 4);

  // reset clears the code, the depths, the peak and the overflow flag but keeps the limit, so
  // three loads fit again.
  b.reset();
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.depth(), 0);
  EXPECT_EQ(b.max_depth(), 0);
  EXPECT_FALSE(b.overflow());
  EXPECT_EQ(b.depth_limit(), 3);
  b.fld1();
  b.fld1();
  b.fld1();
  EXPECT_FALSE(b.overflow());
}

// Each refusal throws before any byte is written, so the buffer stays empty. Only EAX, EBX and ECX
// can be called through, and load and store formats outside 1 to 4 and 10 are refused.
TEST(CodeBuffer, OperandsWithoutAnEncodingAreRefused) {
  CodeBuffer b;
  EXPECT_THROW(b.call_reg(Reg::kEdx), std::invalid_argument);
  EXPECT_THROW(b.mov_imm(Reg::kEsi, 1), std::invalid_argument);
  EXPECT_THROW(b.fstp_through(Reg::kEsp, 3, 0), std::invalid_argument);
  EXPECT_THROW(b.fld_mem(5, kAddr), std::invalid_argument);
  EXPECT_THROW(b.fstp_mem(0, kAddr), std::invalid_argument);
  EXPECT_EQ(b.size(), 0u);
}

// --- constant cells ------------------------------------------------------------------------

TEST(CodeBuffer, ConstantFiltersLeaveOutCheapValues) {
  struct Case {
    long double value;
    int32_t kind;
    bool cell;
  };
  // kConstNonZero refuses 0 and -0, kConstNotUnit refuses 1 and -1 but keeps 0, and kConstAlways
  // keeps every value.
  const Case cases[] = {
      {0, kConstNonZero, false}, {-0.0L, kConstNonZero, false}, {0, kConstAlways, true},
      {0, kConstNotUnit, true},  {1, kConstNotUnit, false},     {-1, kConstNotUnit, false},
      {1, kConstNonZero, true},  {1, kConstAlways, true},       {2, kConstNotUnit, true},
      {0.5L, kConstNonZero, true},
  };
  for (const Case& c : cases) {
    CodeBuffer b;
    const ConstRef ref = b.add_constant(c.value, 3, c.kind);
    EXPECT_EQ(static_cast<bool>(ref), c.cell) << static_cast<double>(c.value) << " " << c.kind;
    // constants() is the list head, and its next is set only when a cell was actually appended.
    EXPECT_EQ(b.constants()->next != nullptr, c.cell);
  }
}

TEST(CodeBuffer, ConstantCellsHoldTheValueInTheirFormat) {
  // Format 3 asked under precision 1 and 2 yields the compilation's precision; 4 and 10
  // always an int32 rounded to nearest.
  const long double third = 1.0L / 3;
  {
    CodeBuffer b;
    // Under precision 1, a format-3 request yields a 4-byte float cell holding the rounded value.
    b.set_constant_precision(1);
    const ConstRef c = b.add_constant(third, 3, kConstAlways);
    ASSERT_EQ(c.format, 1);
    const float want = static_cast<float>(third);
    EXPECT_EQ(std::memcmp(c.cell->value, &want, 4), 0);
  }
  {
    CodeBuffer b;
    b.set_constant_precision(2);
    const ConstRef c = b.add_constant(third, 2, kConstAlways);
    ASSERT_EQ(c.format, 2);
    const double want = static_cast<double>(third);
    EXPECT_EQ(std::memcmp(c.cell->value, &want, 8), 0);
  }
  {
    CodeBuffer b;
    // With no precision set, even a format-1 request yields a 10-byte extended cell holding the
    // exact value.
    const ConstRef c = b.add_constant(third, 1, kConstAlways);
    ASSERT_EQ(c.format, 3);
    EXPECT_EQ(std::memcmp(c.cell->value, &third, 10), 0);
  }
  // Ties go to the even integer: 2.5 gives 2 and 3.5 gives 4. A value beyond the int32 range, such
  // as 1e10, stores the int32 minimum.
  const std::pair<long double, int32_t> ints[] = {
      {2.5L, 2}, {3.5L, 4}, {-3.7L, -4}, {-2147483648.0L, std::numeric_limits<int32_t>::min()},
      {2147483647.0L, 2147483647}, {1e10L, std::numeric_limits<int32_t>::min()}};
  for (const auto& [value, want] : ints) {
    // Formats 4 and 10 both produce a format-4 cell.
    for (int32_t format : {4, 10}) {
      CodeBuffer b;
      b.set_constant_precision(2);
      const ConstRef c = b.add_constant(value, format, kConstAlways);
      ASSERT_EQ(c.format, 4);
      int32_t got;
      std::memcpy(&got, c.cell->value, 4);
      EXPECT_EQ(got, want) << static_cast<double>(value);
    }
  }
}

// The head is an empty cell that always exists, and new cells are appended after it in the order
// they are added.
TEST(CodeBuffer, ConstantCellsFormAListAfterAnEmptyHead) {
  CodeBuffer b;
  ConstCell* head = b.constants();
  ASSERT_NE(head, nullptr);
  const ConstRef a = b.add_constant(5, 3, kConstAlways);
  const ConstRef c = b.add_constant(7, 4, kConstAlways);
  EXPECT_EQ(head->next, a.cell);
  EXPECT_EQ(a.cell->next, c.cell);
  EXPECT_EQ(c.cell->next, nullptr);
  // The next emitter embeds the cell's address.
  b.fld_const(a);
  b.arith_const(ArithOp::kMul, c);
  const uint32_t addr_a = addr32(a.cell), addr_c = addr32(c.cell);
  Bytes want = {0xDB, 0x2D};
  // The embedded address is little-endian, taken from addr32 of the cell.
  for (int i = 0; i < 4; ++i) want.push_back(static_cast<uint8_t>(addr_a >> (8 * i)));
  want.insert(want.end(), {0xDB, 0x05});
  for (int i = 0; i < 4; ++i) want.push_back(static_cast<uint8_t>(addr_c >> (8 * i)));
  want.insert(want.end(), {0xDE, 0xC9});
  EXPECT_EQ(Bytes(b.code().begin(), b.code().end()), want);

  // Taken by the compiled function: the buffer forgets it; a reset starts a new list.
  ConstCell* taken = b.take_constants();
  EXPECT_EQ(taken, head);
  EXPECT_EQ(b.constants(), nullptr);
  b.reset();
  EXPECT_NE(b.constants(), nullptr);
  EXPECT_EQ(b.constants()->next, nullptr);
  free_const_cells(taken);
}

// While measuring, an accepted constant yields a true ConstRef with no cell, and a filtered value
// is still false. No cell is appended, and fld_const counts depth without writing bytes.
TEST(CodeBuffer, MeasuringCreatesNoCells) {
  CodeBuffer b;
  b.set_mode(kModeMeasure);
  const ConstRef a = b.add_constant(5, 3, kConstAlways);
  EXPECT_TRUE(a);  // the caller still takes the path of a cell
  EXPECT_EQ(a.cell, nullptr);
  EXPECT_FALSE(b.add_constant(1, 3, kConstNotUnit));
  EXPECT_EQ(b.constants()->next, nullptr);
  b.fld_const(a);
  EXPECT_EQ(b.depth(), 1);
  EXPECT_EQ(b.size(), 0u);
}

}  // namespace
}  // namespace kvtf::engine
