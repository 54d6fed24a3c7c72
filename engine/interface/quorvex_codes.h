// The numbers of the procedural interface by name: options, row properties, queries,
// type and kind codes of registrations and added functions, result locations, commands.
// The values are the interface's own and fixed; the engine maps them to its internal ones.
#pragma once

#include <cstdint>

namespace kvtf {

// qxSetOption(1 or 0, code, 0) switches these; (2, SpillPlanning or Reordering, 0) selects
// "only when needed".
namespace Option {
inline constexpr int32_t Off = 0;
inline constexpr int32_t On = 1;
inline constexpr int32_t WhenNeeded = 2;

inline constexpr int32_t ExtendedSyntax = 10;
inline constexpr int32_t CaseSensitiveNames = 11;
inline constexpr int32_t CaseSensitiveFunctions = 12;
inline constexpr int32_t CompileTimeEvaluation = 13;
inline constexpr int32_t ErrorCallback = 14;  // also (14, address, 0): the callback
inline constexpr int32_t SharedChain = 15;    // (15, n, 0)
inline constexpr int32_t SpillPlanning = 16;
inline constexpr int32_t SaveRegisterFirst = 17;  // .. 24: save EAX .. EDI in every case
inline constexpr int32_t SaveRegisterLast = 24;
inline constexpr int32_t RegisterLimit = 25;      // (25, 1..8, 0) in force; (25, 0, 0) not
inline constexpr int32_t LevelFormat = 31;        // (31, Format::..., 0)
inline constexpr int32_t ConstantPrecision = 32;  // (32, Format::..., 0)
inline constexpr int32_t AlternativePowers = 33;
inline constexpr int32_t Reordering = 34;
inline constexpr int32_t ShortForms = 35;
inline constexpr int32_t StringMode = 62;  // (62, StringMode::..., 0)
inline constexpr int32_t PackedArguments = 66;
inline constexpr int32_t Package = 67;
inline constexpr int32_t SharedCircular = 68;
inline constexpr int32_t SharedHyperbolic = 69;
inline constexpr int32_t ShowErrorBox = 99;
}  // namespace Option

// Properties of a function-table row: qxSetOption(property, row, value) writes one,
// qxGetInfo(property, row, out) reads one.
namespace Property {
inline constexpr int32_t PushExtraArgument = 36;  // read only
inline constexpr int32_t CallerCleans = 37;       // read only
inline constexpr int32_t Routine = 38;
inline constexpr int32_t Inline = 39;  // a pointer to length-prefixed bytes, or 0
inline constexpr int32_t ExtraDepth = 40;
inline constexpr int32_t ExtraArgument = 41;
inline constexpr int32_t Arity = 42;
inline constexpr int32_t ArgumentOrder = 43;
inline constexpr int32_t ArgumentFormat = 44;
inline constexpr int32_t ArgumentFormats = 45;  // a pointer to length-prefixed codes
inline constexpr int32_t Clobbers = 46;
inline constexpr int32_t Kind = 47;
inline constexpr int32_t First = PushExtraArgument;
inline constexpr int32_t Last = Kind;
}  // namespace Property

// qxGetInfo queries of a compiled function (handle, or 0 for the placeholder entry).
namespace Query {
inline constexpr int32_t Banner = 305;
inline constexpr int32_t Maker = 306;
inline constexpr int32_t ReorderDepth = 316;
inline constexpr int32_t Reorderings = 317;
inline constexpr int32_t SpillDepth = 318;
inline constexpr int32_t Spills = 319;
inline constexpr int32_t LimitMissed = 320;  // 3 missed, 4 met
inline constexpr int32_t DepthReached = 321;
inline constexpr int32_t Overflow = 322;  // 3 overflow flag set, 4 not
inline constexpr int32_t SharedReuses = 323;
inline constexpr int32_t FoldedCalls = 324;
inline constexpr int32_t SavedRegisterFirst = 325;  // .. 332: EAX .. EDI saved
inline constexpr int32_t SavedRegisterLast = 332;
inline constexpr int32_t LongestChain = 333;
inline constexpr int32_t LastCodeByte = 334;
inline constexpr int32_t LastPackage = 335;
}  // namespace Query

// Answers of the yes/no statistics.
inline constexpr int32_t kStatYes = 3;
inline constexpr int32_t kStatNo = 4;

// Type codes of variables, constants, arguments, level values and results.
namespace Format {
inline constexpr int32_t Float = 26;
inline constexpr int32_t Integer = 27;
inline constexpr int32_t Double = 28;
inline constexpr int32_t Extended = 29;
inline constexpr int32_t PerArgument = 30;  // added functions only
inline constexpr int32_t Address = 38;      // added functions only: a variable's address
inline constexpr int32_t ArrayDouble = 70;
inline constexpr int32_t ArrayExtended = 71;
inline constexpr int32_t ArrayFloat = 72;
inline constexpr int32_t ArrayInteger = 73;
}  // namespace Format

// Kind codes of added functions, by how the generated code hands over the arguments.
namespace Kind {
inline constexpr int32_t SlotsInEaxCallEbx = 100;  // address of the argument slots in EAX
inline constexpr int32_t SlotsInEbx = 101;
inline constexpr int32_t SlotsInEcx = 102;
inline constexpr int32_t SlotsInEdx = 103;
inline constexpr int32_t SlotsPushed = 104;
inline constexpr int32_t IntegerInEax = 105;   // like a built-in row of one integer
inline constexpr int32_t Real = 106;           // one real in ST(0)
inline constexpr int32_t RealAndInteger = 107; // a real in ST(0), an integer in EAX
inline constexpr int32_t TwoReals = 108;
inline constexpr int32_t X87Stack = 109;       // the values stay on the x87 stack
inline constexpr int32_t ValuesPushed = 110;   // copies of the values on the CPU stack
inline constexpr int32_t ListInEaxEbx = 111;   // slots address and count
inline constexpr int32_t ListInEbxEcx = 112;
inline constexpr int32_t ListInEcxEdx = 113;
inline constexpr int32_t ListPushed = 114;
inline constexpr int32_t AddressesPushed = 118;
inline constexpr int32_t FormulaFunction = 119;
}  // namespace Kind

// Argument order of added functions, and the extra depth of one that declares none.
namespace ArgumentOrder {
inline constexpr int32_t LastToFirst = 115;
inline constexpr int32_t FirstToLast = 116;
}  // namespace ArgumentOrder
inline constexpr int32_t kNoDepthFigure = 117;

// The string-return modes of qxGetInfo's texts (option 62).
namespace StringMode {
inline constexpr int32_t Managed = 63;
inline constexpr int32_t Pointer = 64;
inline constexpr int32_t ManagedToo = 65;
inline constexpr int32_t Codes = 74;
}  // namespace StringMode

// Where a compiled function stores its result (TypeDescriptor::location).
namespace ResultLocation {
inline constexpr int32_t Eax = '9';
inline constexpr int32_t Ebx = ':';
inline constexpr int32_t Ecx = ';';
inline constexpr int32_t Edx = '<';
inline constexpr int32_t Esp = '=';
}  // namespace ResultLocation

// qxCommand(group, code).
namespace Command {
inline constexpr int32_t Values = '0';        // group: ZeroConstants, ZeroVariables, ClearError
inline constexpr int32_t ZeroConstants = '1';
inline constexpr int32_t ZeroVariables = '2';
inline constexpr int32_t ClearError = 'K';
inline constexpr int32_t Remove = '3';        // group: the codes below, or a handle or row
inline constexpr int32_t RemoveConstants = '1';
inline constexpr int32_t RemoveVariables = '2';
inline constexpr int32_t RemoveFunctions = '6';
inline constexpr int32_t FreeAll = '7';
inline constexpr int32_t Unname = '8';        // group: a row whose names go
}  // namespace Command

}  // namespace kvtf
