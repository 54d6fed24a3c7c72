// Every x87/x86 instruction the code generator emits: its fixed bytes, the operand that
// follows them and its effect on the x87 depth. In: an Op; out: its Encoding row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvtf::engine {

// CPU registers, numbered as the register-use flags 1..8.
enum class Reg : int32_t {
  // Flag numbers follow EAX, EBX, ECX, EDX, not the hardware register numbers: flag 2 (EBX) gives
  // kPushReg + 1, whose row holds 0x53, and flag 3 (ECX) gives kPushReg + 2 with 0x51, so the push
  // and pop rows translate between the two orders.
  kEax = 1, kEbx = 2, kEcx = 3, kEdx = 4, kEsp = 5, kEbp = 6, kEsi = 7, kEdi = 8,
};
// Matches the eight rows in each of the kPushReg and kPopReg families.
inline constexpr int kRegisterCount = 8;

// What follows the fixed bytes of an instruction.
enum class Operand : uint8_t {
  // No bytes follow; the instruction is complete after its fixed bytes.
  kNone,
  // The fixed bytes end in a ModRM byte with mod 00 and r/m 101 (0x05, 0x1D, 0x2D, ...), which
  // makes the four bytes that follow an absolute address with no base register.
  kAddr32,  // absolute 32-bit address
  kImm32,
  // Used by the [reg + disp] store rows, whose ModRM has mod 10, so four displacement bytes
  // follow.
  kDisp32,
  // A signed byte, so it reaches only -128..127 bytes from the base register.
  kDisp8,
  kImm8,
  // As in every x86 relative jump, the displacement counts from the end of the instruction, that
  // is, after the four operand bytes.
  kRel32,   // jump displacement, patched later
  // A signed byte, so the target must lie within -128..127 bytes of the instruction's end.
  kRel8,
};

// The one-operand memory forms of the x87 arithmetic, and their order in the table.
enum class ArithOp : int32_t { kAdd, kMul, kSub, kSubr, kDiv, kDivr };

// Jump conditions (after fcompp/fnstsw/sahf the flags read like an unsigned compare).
enum class Cond : int32_t { kEqual, kNotBelow, kBelowOrEqual, kBelow, kAbove, kNotEqual, kNotParity };

// Each value is also the row index into kEncodings; table_is_indexed_by_op checks this at compile
// time, so a new Op needs a row at the same position.
enum class Op : uint16_t {
  // x87 register forms
  kFchs, kFabs, kFld1, kFldz, kFldln2, kFldlg2, kFldSt0, kFxch, kFsquare,
  // The popping forms write to st(1) and pop, so each lowers the depth by one.
  kFaddp, kFsubp, kFsubrp, kFmulp, kFdivp, kFdivrp, kFaddSt2, kFstpSt0, kFstpSt1,
  kFsin, kFcos, kFsincos, kFsqrt, kFrndint, kFptan, kFpatan, kFyl2x, kFscale,
  // After fcompp, fnstsw ax and sahf, C3, C2 and C0 land in ZF, PF and CF; an unordered compare
  // sets PF, which kNotParity tests.
  kFcompp, kFnstswAx, kSahf,
  // x87 with an absolute address; the families are ordered float, double, extended, int
  kFldMemF, kFldMemD, kFldMemX, kFldMemI,
  // Popping stores lower the depth by one; fistp rounds by the current control word, which kFldcw
  // can switch.
  kFstpMemF, kFstpMemD, kFstpMemX, kFstpMemI,
  // Non-popping stores leave the value on the stack, so their depth change is 0.
  kFstMemF, kFstMemD,
  // The ArithOp value is added to this first member, so the ArithOp order must match the row order
  // add, mul, sub, subr, div, divr.
  kArithMemF,  // + ArithOp: add, mul, sub, subr, div, divr on a float
  // Reserves six values for the family, so kArithMemD starts at kArithMemF + 6; adding 6 or more
  // to kArithMemF lands in the double family.
  kArithMemFLast = kArithMemF + 5,
  kArithMemD,  // the same on a double
  kArithMemDLast = kArithMemD + 5,
  // Loads the x87 control word from an absolute address, such as the truncating and normal control
  // word cells in table_cells().
  kFldcw,
  // store and pop through EAX, EBX, ECX, EDX: [reg] then [reg + disp32], per format
  kFstpThrough,
  // Four registers times four formats times two forms: 32 rows.
  kFstpThroughLast = kFstpThrough + 31,
  // store and pop at [ESP] then [ESP + disp32], per format
  kFstpEsp,
  kFstpEspLast = kFstpEsp + 7,
  // integer moves and arithmetic
  kMovMemEax, kMovEaxMem, kMovEbxMem, kAddEaxMem, kSubEaxMem, kImulMem,
  kNegEax, kNegEbx, kAddEaxEbx, kImulEbxMem,
  // These reload a register from a stack slot at [esp + disp8]; the displacement is a signed byte.
  kReloadEax, kReloadEbx, kReloadEcx, kReloadEdx,
  // array elements: EBX = element 0, EAX = index
  kMovEbxDeref, kMovEaxDeref, kFldElemF, kFldElemD, kLeaEaxTimes5, kFldElemX, kFldElemI,
  kMovImmEax, kMovImmEbx, kMovImmEcx, kMovImmEdx,
  // kAddEsp and kSubEsp use the 81 /0 and 81 /5 forms with a full 32-bit immediate, so any
  // adjustment size fits.
  kPushImm, kPushMem, kAddEsp, kSubEsp,
  // The target is the absolute value held in the register, unlike kJmpRel32, whose operand is
  // relative.
  kCallEax, kCallEbx, kCallEcx,
  kJmpRel32,
  // Cond is added to this member, so the rows je, jae, jbe, jb, ja, jne, jnp must keep the order
  // of the Cond enumerators.
  kJccRel32,  // + Cond
  // Seven members, one per Cond.
  kJccRel32Last = kJccRel32 + 6,
  // Example: ECX has flag 3, so kPushReg + 2 is its row, which holds 0x51.
  kPushReg,   // + register flag - 1
  kPushRegLast = kPushReg + 7,
  // Uses the same flag - 1 order as kPushReg.
  kPopReg,
  kPopRegLast = kPopReg + 7,
  kRet,
  // used by the inline rows of the function table
  kAndEaxImm8, kCmpEaxImm32, kJmpRel8,
  // Same Cond order as kJccRel32, with rel8 operands.
  kJccRel8,
  kJccRel8Last = kJccRel8 + 6,
  // Emitted in this order with ECX at element 0 and EAX as the index, the two lea rows give ECX +
  // 10 * EAX, which fld tbyte ptr [eax] then reads. Example: index 3 gives ECX + 24, then ECX + 24
  // + 6 = ECX + 30.
  kLeaEcxEcxEax8, kLeaEaxEcxEax2, kFldXAtEax,
  // bounds check of an array element: the count sits 4 bytes before element 0
  kCmpEaxEbxDisp8,
  // Not an instruction: the number of Ops, which must equal the number of rows in kEncodings.
  kCount,
};

// The member of a family: kFstpThrough + 5, kJccRel32 + Cond.
constexpr Op operator+(Op first, int index) {
  // Nothing checks the index against the family's last member; an index past it yields a different
  // Op, e.g. kJccRel32 + 7 is kPushReg.
  return static_cast<Op>(static_cast<int>(first) + index);
}

struct Encoding {
  Op op;
  // Only the first `length` entries of `bytes` are emitted (1 to 3); operand bytes are not counted
  // here.
  uint8_t length;
  std::array<uint8_t, 3> bytes;
  Operand operand;
  // Example: fcompp pops both compared values (-2), and fsincos replaces st(0) and pushes one more
  // value (+1).
  int8_t depth;          // change of the x87 depth
  const char* mnemonic;  // as an Intel-syntax disassembler shows it
};

// The one byte table. Every row was checked once against objdump -D -b binary -mi386
// -Mintel and llvm-mc --disassemble -triple=i386; both print the mnemonics given here.
// Read them in Intel syntax: GNU's AT&T syntax swaps the names of DE E9 and DE E1.
inline constexpr Encoding kEncodings[] = {
    {Op::kFchs, 2, {0xD9, 0xE0}, Operand::kNone, 0, "fchs"},
    {Op::kFabs, 2, {0xD9, 0xE1}, Operand::kNone, 0, "fabs"},
    {Op::kFld1, 2, {0xD9, 0xE8}, Operand::kNone, +1, "fld1"},
    {Op::kFldz, 2, {0xD9, 0xEE}, Operand::kNone, +1, "fldz"},
    {Op::kFldln2, 2, {0xD9, 0xED}, Operand::kNone, +1, "fldln2"},
    {Op::kFldlg2, 2, {0xD9, 0xEC}, Operand::kNone, +1, "fldlg2"},
    {Op::kFldSt0, 2, {0xD9, 0xC0}, Operand::kNone, +1, "fld st(0)"},  // duplicates the top
    {Op::kFxch, 2, {0xD9, 0xC9}, Operand::kNone, 0, "fxch st(1)"},
    {Op::kFsquare, 2, {0xD8, 0xC8}, Operand::kNone, 0, "fmul st,st(0)"},
    {Op::kFaddp, 2, {0xDE, 0xC1}, Operand::kNone, -1, "faddp st(1),st"},
    {Op::kFsubp, 2, {0xDE, 0xE9}, Operand::kNone, -1, "fsubp st(1),st"},    // st1 - st0
    {Op::kFsubrp, 2, {0xDE, 0xE1}, Operand::kNone, -1, "fsubrp st(1),st"},  // st0 - st1
    {Op::kFmulp, 2, {0xDE, 0xC9}, Operand::kNone, -1, "fmulp st(1),st"},
    {Op::kFdivp, 2, {0xDE, 0xF9}, Operand::kNone, -1, "fdivp st(1),st"},    // st1 / st0
    {Op::kFdivrp, 2, {0xDE, 0xF1}, Operand::kNone, -1, "fdivrp st(1),st"},  // st0 / st1
    {Op::kFaddSt2, 2, {0xD8, 0xC2}, Operand::kNone, 0, "fadd st,st(2)"},
    {Op::kFstpSt0, 2, {0xDD, 0xD8}, Operand::kNone, -1, "fstp st(0)"},  // drops the top
    {Op::kFstpSt1, 2, {0xDD, 0xD9}, Operand::kNone, -1, "fstp st(1)"},
    {Op::kFsin, 2, {0xD9, 0xFE}, Operand::kNone, 0, "fsin"},
    {Op::kFcos, 2, {0xD9, 0xFF}, Operand::kNone, 0, "fcos"},
    {Op::kFsincos, 2, {0xD9, 0xFB}, Operand::kNone, +1, "fsincos"},
    {Op::kFsqrt, 2, {0xD9, 0xFA}, Operand::kNone, 0, "fsqrt"},
    {Op::kFrndint, 2, {0xD9, 0xFC}, Operand::kNone, 0, "frndint"},
    {Op::kFptan, 2, {0xD9, 0xF2}, Operand::kNone, +1, "fptan"},
    {Op::kFpatan, 2, {0xD9, 0xF3}, Operand::kNone, -1, "fpatan"},
    {Op::kFyl2x, 2, {0xD9, 0xF1}, Operand::kNone, -1, "fyl2x"},
    {Op::kFscale, 2, {0xD9, 0xFD}, Operand::kNone, 0, "fscale"},
    {Op::kFcompp, 2, {0xDE, 0xD9}, Operand::kNone, -2, "fcompp"},
    {Op::kFnstswAx, 2, {0xDF, 0xE0}, Operand::kNone, 0, "fnstsw ax"},
    {Op::kSahf, 1, {0x9E}, Operand::kNone, 0, "sahf"},

    {Op::kFldMemF, 2, {0xD9, 0x05}, Operand::kAddr32, +1, "fld dword ptr [addr]"},
    {Op::kFldMemD, 2, {0xDD, 0x05}, Operand::kAddr32, +1, "fld qword ptr [addr]"},
    {Op::kFldMemX, 2, {0xDB, 0x2D}, Operand::kAddr32, +1, "fld tbyte ptr [addr]"},
    {Op::kFldMemI, 2, {0xDB, 0x05}, Operand::kAddr32, +1, "fild dword ptr [addr]"},
    {Op::kFstpMemF, 2, {0xD9, 0x1D}, Operand::kAddr32, -1, "fstp dword ptr [addr]"},
    {Op::kFstpMemD, 2, {0xDD, 0x1D}, Operand::kAddr32, -1, "fstp qword ptr [addr]"},
    {Op::kFstpMemX, 2, {0xDB, 0x3D}, Operand::kAddr32, -1, "fstp tbyte ptr [addr]"},
    {Op::kFstpMemI, 2, {0xDB, 0x1D}, Operand::kAddr32, -1, "fistp dword ptr [addr]"},
    {Op::kFstMemF, 2, {0xD9, 0x15}, Operand::kAddr32, 0, "fst dword ptr [addr]"},
    {Op::kFstMemD, 2, {0xDD, 0x15}, Operand::kAddr32, 0, "fst qword ptr [addr]"},
    {Op::kArithMemF + 0, 2, {0xD8, 0x05}, Operand::kAddr32, 0, "fadd dword ptr [addr]"},
    {Op::kArithMemF + 1, 2, {0xD8, 0x0D}, Operand::kAddr32, 0, "fmul dword ptr [addr]"},
    {Op::kArithMemF + 2, 2, {0xD8, 0x25}, Operand::kAddr32, 0, "fsub dword ptr [addr]"},
    {Op::kArithMemF + 3, 2, {0xD8, 0x2D}, Operand::kAddr32, 0, "fsubr dword ptr [addr]"},
    {Op::kArithMemF + 4, 2, {0xD8, 0x35}, Operand::kAddr32, 0, "fdiv dword ptr [addr]"},
    {Op::kArithMemF + 5, 2, {0xD8, 0x3D}, Operand::kAddr32, 0, "fdivr dword ptr [addr]"},
    {Op::kArithMemD + 0, 2, {0xDC, 0x05}, Operand::kAddr32, 0, "fadd qword ptr [addr]"},
    {Op::kArithMemD + 1, 2, {0xDC, 0x0D}, Operand::kAddr32, 0, "fmul qword ptr [addr]"},
    {Op::kArithMemD + 2, 2, {0xDC, 0x25}, Operand::kAddr32, 0, "fsub qword ptr [addr]"},
    {Op::kArithMemD + 3, 2, {0xDC, 0x2D}, Operand::kAddr32, 0, "fsubr qword ptr [addr]"},
    {Op::kArithMemD + 4, 2, {0xDC, 0x35}, Operand::kAddr32, 0, "fdiv qword ptr [addr]"},
    {Op::kArithMemD + 5, 2, {0xDC, 0x3D}, Operand::kAddr32, 0, "fdivr qword ptr [addr]"},
    {Op::kFldcw, 2, {0xD9, 0x2D}, Operand::kAddr32, 0, "fldcw word ptr [addr]"},

    {Op::kFstpThrough + 0, 2, {0xD9, 0x18}, Operand::kNone, -1, "fstp dword ptr [eax]"},
    {Op::kFstpThrough + 1, 2, {0xD9, 0x98}, Operand::kDisp32, -1, "fstp dword ptr [eax+disp]"},
    {Op::kFstpThrough + 2, 2, {0xDD, 0x18}, Operand::kNone, -1, "fstp qword ptr [eax]"},
    {Op::kFstpThrough + 3, 2, {0xDD, 0x98}, Operand::kDisp32, -1, "fstp qword ptr [eax+disp]"},
    {Op::kFstpThrough + 4, 2, {0xDB, 0x38}, Operand::kNone, -1, "fstp tbyte ptr [eax]"},
    {Op::kFstpThrough + 5, 2, {0xDB, 0xB8}, Operand::kDisp32, -1, "fstp tbyte ptr [eax+disp]"},
    {Op::kFstpThrough + 6, 2, {0xDB, 0x18}, Operand::kNone, -1, "fistp dword ptr [eax]"},
    {Op::kFstpThrough + 7, 2, {0xDB, 0x98}, Operand::kDisp32, -1, "fistp dword ptr [eax+disp]"},
    {Op::kFstpThrough + 8, 2, {0xD9, 0x1B}, Operand::kNone, -1, "fstp dword ptr [ebx]"},
    {Op::kFstpThrough + 9, 2, {0xD9, 0x9B}, Operand::kDisp32, -1, "fstp dword ptr [ebx+disp]"},
    {Op::kFstpThrough + 10, 2, {0xDD, 0x1B}, Operand::kNone, -1, "fstp qword ptr [ebx]"},
    {Op::kFstpThrough + 11, 2, {0xDD, 0x9B}, Operand::kDisp32, -1, "fstp qword ptr [ebx+disp]"},
    {Op::kFstpThrough + 12, 2, {0xDB, 0x3B}, Operand::kNone, -1, "fstp tbyte ptr [ebx]"},
    {Op::kFstpThrough + 13, 2, {0xDB, 0xBB}, Operand::kDisp32, -1, "fstp tbyte ptr [ebx+disp]"},
    {Op::kFstpThrough + 14, 2, {0xDB, 0x1B}, Operand::kNone, -1, "fistp dword ptr [ebx]"},
    {Op::kFstpThrough + 15, 2, {0xDB, 0x9B}, Operand::kDisp32, -1, "fistp dword ptr [ebx+disp]"},
    {Op::kFstpThrough + 16, 2, {0xD9, 0x19}, Operand::kNone, -1, "fstp dword ptr [ecx]"},
    {Op::kFstpThrough + 17, 2, {0xD9, 0x99}, Operand::kDisp32, -1, "fstp dword ptr [ecx+disp]"},
    {Op::kFstpThrough + 18, 2, {0xDD, 0x19}, Operand::kNone, -1, "fstp qword ptr [ecx]"},
    {Op::kFstpThrough + 19, 2, {0xDD, 0x99}, Operand::kDisp32, -1, "fstp qword ptr [ecx+disp]"},
    {Op::kFstpThrough + 20, 2, {0xDB, 0x39}, Operand::kNone, -1, "fstp tbyte ptr [ecx]"},
    {Op::kFstpThrough + 21, 2, {0xDB, 0xB9}, Operand::kDisp32, -1, "fstp tbyte ptr [ecx+disp]"},
    {Op::kFstpThrough + 22, 2, {0xDB, 0x19}, Operand::kNone, -1, "fistp dword ptr [ecx]"},
    {Op::kFstpThrough + 23, 2, {0xDB, 0x99}, Operand::kDisp32, -1, "fistp dword ptr [ecx+disp]"},
    {Op::kFstpThrough + 24, 2, {0xD9, 0x1A}, Operand::kNone, -1, "fstp dword ptr [edx]"},
    {Op::kFstpThrough + 25, 2, {0xD9, 0x9A}, Operand::kDisp32, -1, "fstp dword ptr [edx+disp]"},
    {Op::kFstpThrough + 26, 2, {0xDD, 0x1A}, Operand::kNone, -1, "fstp qword ptr [edx]"},
    {Op::kFstpThrough + 27, 2, {0xDD, 0x9A}, Operand::kDisp32, -1, "fstp qword ptr [edx+disp]"},
    {Op::kFstpThrough + 28, 2, {0xDB, 0x3A}, Operand::kNone, -1, "fstp tbyte ptr [edx]"},
    {Op::kFstpThrough + 29, 2, {0xDB, 0xBA}, Operand::kDisp32, -1, "fstp tbyte ptr [edx+disp]"},
    {Op::kFstpThrough + 30, 2, {0xDB, 0x1A}, Operand::kNone, -1, "fistp dword ptr [edx]"},
    {Op::kFstpThrough + 31, 2, {0xDB, 0x9A}, Operand::kDisp32, -1, "fistp dword ptr [edx+disp]"},
    // ModRM 1C/3C/9C/BC with SIB 24: base ESP, no index
    {Op::kFstpEsp + 0, 3, {0xD9, 0x1C, 0x24}, Operand::kNone, -1, "fstp dword ptr [esp]"},
    {Op::kFstpEsp + 1, 3, {0xD9, 0x9C, 0x24}, Operand::kDisp32, -1, "fstp dword ptr [esp+disp]"},
    {Op::kFstpEsp + 2, 3, {0xDD, 0x1C, 0x24}, Operand::kNone, -1, "fstp qword ptr [esp]"},
    {Op::kFstpEsp + 3, 3, {0xDD, 0x9C, 0x24}, Operand::kDisp32, -1, "fstp qword ptr [esp+disp]"},
    {Op::kFstpEsp + 4, 3, {0xDB, 0x3C, 0x24}, Operand::kNone, -1, "fstp tbyte ptr [esp]"},
    {Op::kFstpEsp + 5, 3, {0xDB, 0xBC, 0x24}, Operand::kDisp32, -1, "fstp tbyte ptr [esp+disp]"},
    {Op::kFstpEsp + 6, 3, {0xDB, 0x1C, 0x24}, Operand::kNone, -1, "fistp dword ptr [esp]"},
    {Op::kFstpEsp + 7, 3, {0xDB, 0x9C, 0x24}, Operand::kDisp32, -1, "fistp dword ptr [esp+disp]"},

    {Op::kMovMemEax, 2, {0x89, 0x05}, Operand::kAddr32, 0, "mov dword ptr [addr],eax"},
    {Op::kMovEaxMem, 2, {0x8B, 0x05}, Operand::kAddr32, 0, "mov eax,dword ptr [addr]"},
    {Op::kMovEbxMem, 2, {0x8B, 0x1D}, Operand::kAddr32, 0, "mov ebx,dword ptr [addr]"},
    {Op::kAddEaxMem, 2, {0x03, 0x05}, Operand::kAddr32, 0, "add eax,dword ptr [addr]"},
    {Op::kSubEaxMem, 2, {0x2B, 0x05}, Operand::kAddr32, 0, "sub eax,dword ptr [addr]"},
    {Op::kImulMem, 2, {0xF7, 0x2D}, Operand::kAddr32, 0, "imul dword ptr [addr]"},  // EDX:EAX
    {Op::kNegEax, 2, {0xF7, 0xD8}, Operand::kNone, 0, "neg eax"},
    {Op::kNegEbx, 2, {0xF7, 0xDB}, Operand::kNone, 0, "neg ebx"},
    {Op::kAddEaxEbx, 2, {0x01, 0xD8}, Operand::kNone, 0, "add eax,ebx"},
    {Op::kImulEbxMem, 3, {0x0F, 0xAF, 0x1D}, Operand::kAddr32, 0, "imul ebx,dword ptr [addr]"},
    {Op::kReloadEax, 3, {0x8B, 0x44, 0x24}, Operand::kDisp8, 0, "mov eax,dword ptr [esp+disp8]"},
    {Op::kReloadEbx, 3, {0x8B, 0x5C, 0x24}, Operand::kDisp8, 0, "mov ebx,dword ptr [esp+disp8]"},
    {Op::kReloadEcx, 3, {0x8B, 0x4C, 0x24}, Operand::kDisp8, 0, "mov ecx,dword ptr [esp+disp8]"},
    {Op::kReloadEdx, 3, {0x8B, 0x54, 0x24}, Operand::kDisp8, 0, "mov edx,dword ptr [esp+disp8]"},

    {Op::kMovEbxDeref, 2, {0x8B, 0x1B}, Operand::kNone, 0, "mov ebx,dword ptr [ebx]"},
    {Op::kMovEaxDeref, 2, {0x8B, 0x00}, Operand::kNone, 0, "mov eax,dword ptr [eax]"},
    {Op::kFldElemF, 3, {0xD9, 0x04, 0x83}, Operand::kNone, +1, "fld dword ptr [ebx+eax*4]"},
    {Op::kFldElemD, 3, {0xDD, 0x04, 0xC3}, Operand::kNone, +1, "fld qword ptr [ebx+eax*8]"},
    {Op::kLeaEaxTimes5, 3, {0x8D, 0x04, 0x80}, Operand::kNone, 0, "lea eax,[eax+eax*4]"},
    {Op::kFldElemX, 3, {0xDB, 0x2C, 0x43}, Operand::kNone, +1, "fld tbyte ptr [ebx+eax*2]"},
    {Op::kFldElemI, 3, {0xDB, 0x04, 0x83}, Operand::kNone, +1, "fild dword ptr [ebx+eax*4]"},

    {Op::kMovImmEax, 1, {0xB8}, Operand::kImm32, 0, "mov eax,imm"},
    {Op::kMovImmEbx, 1, {0xBB}, Operand::kImm32, 0, "mov ebx,imm"},
    {Op::kMovImmEcx, 1, {0xB9}, Operand::kImm32, 0, "mov ecx,imm"},
    {Op::kMovImmEdx, 1, {0xBA}, Operand::kImm32, 0, "mov edx,imm"},
    {Op::kPushImm, 1, {0x68}, Operand::kImm32, 0, "push imm"},
    {Op::kPushMem, 2, {0xFF, 0x35}, Operand::kAddr32, 0, "push dword ptr [addr]"},
    {Op::kAddEsp, 2, {0x81, 0xC4}, Operand::kImm32, 0, "add esp,imm"},
    {Op::kSubEsp, 2, {0x81, 0xEC}, Operand::kImm32, 0, "sub esp,imm"},
    {Op::kCallEax, 2, {0xFF, 0xD0}, Operand::kNone, 0, "call eax"},
    {Op::kCallEbx, 2, {0xFF, 0xD3}, Operand::kNone, 0, "call ebx"},
    {Op::kCallEcx, 2, {0xFF, 0xD1}, Operand::kNone, 0, "call ecx"},
    {Op::kJmpRel32, 1, {0xE9}, Operand::kRel32, 0, "jmp rel32"},
    {Op::kJccRel32 + 0, 2, {0x0F, 0x84}, Operand::kRel32, 0, "je rel32"},
    {Op::kJccRel32 + 1, 2, {0x0F, 0x83}, Operand::kRel32, 0, "jae rel32"},
    {Op::kJccRel32 + 2, 2, {0x0F, 0x86}, Operand::kRel32, 0, "jbe rel32"},
    {Op::kJccRel32 + 3, 2, {0x0F, 0x82}, Operand::kRel32, 0, "jb rel32"},
    {Op::kJccRel32 + 4, 2, {0x0F, 0x87}, Operand::kRel32, 0, "ja rel32"},
    {Op::kJccRel32 + 5, 2, {0x0F, 0x85}, Operand::kRel32, 0, "jne rel32"},
    {Op::kJccRel32 + 6, 2, {0x0F, 0x8B}, Operand::kRel32, 0, "jnp rel32"},
    {Op::kPushReg + 0, 1, {0x50}, Operand::kNone, 0, "push eax"},
    {Op::kPushReg + 1, 1, {0x53}, Operand::kNone, 0, "push ebx"},
    {Op::kPushReg + 2, 1, {0x51}, Operand::kNone, 0, "push ecx"},
    {Op::kPushReg + 3, 1, {0x52}, Operand::kNone, 0, "push edx"},
    {Op::kPushReg + 4, 1, {0x54}, Operand::kNone, 0, "push esp"},
    {Op::kPushReg + 5, 1, {0x55}, Operand::kNone, 0, "push ebp"},
    {Op::kPushReg + 6, 1, {0x56}, Operand::kNone, 0, "push esi"},
    {Op::kPushReg + 7, 1, {0x57}, Operand::kNone, 0, "push edi"},
    {Op::kPopReg + 0, 1, {0x58}, Operand::kNone, 0, "pop eax"},
    {Op::kPopReg + 1, 1, {0x5B}, Operand::kNone, 0, "pop ebx"},
    {Op::kPopReg + 2, 1, {0x59}, Operand::kNone, 0, "pop ecx"},
    {Op::kPopReg + 3, 1, {0x5A}, Operand::kNone, 0, "pop edx"},
    {Op::kPopReg + 4, 1, {0x5C}, Operand::kNone, 0, "pop esp"},
    {Op::kPopReg + 5, 1, {0x5D}, Operand::kNone, 0, "pop ebp"},
    {Op::kPopReg + 6, 1, {0x5E}, Operand::kNone, 0, "pop esi"},
    {Op::kPopReg + 7, 1, {0x5F}, Operand::kNone, 0, "pop edi"},
    {Op::kRet, 1, {0xC3}, Operand::kNone, 0, "ret"},

    {Op::kAndEaxImm8, 2, {0x83, 0xE0}, Operand::kImm8, 0, "and eax,imm8"},
    {Op::kCmpEaxImm32, 1, {0x3D}, Operand::kImm32, 0, "cmp eax,imm"},
    {Op::kJmpRel8, 1, {0xEB}, Operand::kRel8, 0, "jmp rel8"},
    {Op::kJccRel8 + 0, 1, {0x74}, Operand::kRel8, 0, "je rel8"},
    {Op::kJccRel8 + 1, 1, {0x73}, Operand::kRel8, 0, "jae rel8"},
    {Op::kJccRel8 + 2, 1, {0x76}, Operand::kRel8, 0, "jbe rel8"},
    {Op::kJccRel8 + 3, 1, {0x72}, Operand::kRel8, 0, "jb rel8"},
    {Op::kJccRel8 + 4, 1, {0x77}, Operand::kRel8, 0, "ja rel8"},
    {Op::kJccRel8 + 5, 1, {0x75}, Operand::kRel8, 0, "jne rel8"},
    {Op::kJccRel8 + 6, 1, {0x7B}, Operand::kRel8, 0, "jnp rel8"},
    {Op::kLeaEcxEcxEax8, 3, {0x8D, 0x0C, 0xC1}, Operand::kNone, 0, "lea ecx,[ecx+eax*8]"},
    {Op::kLeaEaxEcxEax2, 3, {0x8D, 0x04, 0x41}, Operand::kNone, 0, "lea eax,[ecx+eax*2]"},
    {Op::kFldXAtEax, 2, {0xDB, 0x28}, Operand::kNone, +1, "fld tbyte ptr [eax]"},
    {Op::kCmpEaxEbxDisp8, 2, {0x3B, 0x43}, Operand::kDisp8, 0, "cmp eax,dword ptr [ebx+disp8]"},
};

// Indexes the table directly, which is correct only because the static_assert below holds;
// Op::kCount or any value past it reads out of range.
constexpr const Encoding& encoding(Op op) { return kEncodings[static_cast<std::size_t>(op)]; }

// Fails when the table's size differs from kCount or when any row sits at a position other than
// its Op value.
constexpr bool table_is_indexed_by_op() {
  if (std::size(kEncodings) != static_cast<std::size_t>(Op::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kEncodings); ++i) {
    if (static_cast<std::size_t>(kEncodings[i].op) != i) return false;
  }
  return true;
}
static_assert(table_is_indexed_by_op(), "kEncodings must list every Op once, in order");

// Length of the operand that follows the fixed bytes.
constexpr int operand_length(Operand operand) {
  // The full instruction length is the Encoding's length plus this. Example: kFstpEsp + 1 takes 3
  // fixed bytes plus a 4-byte displacement, 7 bytes in all.
  switch (operand) {
    case Operand::kAddr32: case Operand::kImm32: case Operand::kDisp32: case Operand::kRel32:
      return 4;
    case Operand::kDisp8: case Operand::kImm8: case Operand::kRel8:
      return 1;
    case Operand::kNone:
      return 0;
  }
  // Reached only for a value outside the enumerators, e.g. one produced by a cast; it is treated
  // as having no operand.
  return 0;
}

}  // namespace kvtf::engine
