// The engine's procedural interface: every other part of the system compiles formulas,
// registers names and sets options only through these stdcall functions, which work on
// one engine instance and never let an exception escape. Texts are UTF-16.
#pragma once

#include <cstdint>
#include <string>

#include "engine/interface/quorvex_codes.h"

#define QX_STDCALL __attribute__((stdcall))

namespace kvtf {

class Host;

// Where a compiled function stores its result: location "9".."=" (57..61) for EAX, EBX,
// ECX, EDX, ESP or an absolute address; format 26, 27, 28, 29; a displacement.
struct TypeDescriptor {
  int32_t location = 0;
  int32_t format = 0;
  int32_t displacement = 0;
};

struct FunctionDescriptor {
  uint32_t routine = 0;
  int32_t arity = 0;
  int32_t kind = 0;           // 100..114, 118, 119
  int32_t type = 0;           // 26..29, 70..73, 30 (per argument), 38 (address)
  const int32_t* types = nullptr;
  int32_t caller_cleans = 0;
  int32_t arg_order = 115;    // 115 or 116
  int32_t extra_depth = 117;  // 0..8, or 117 when the function declares no figure
  int32_t push_extra = 0;
  int32_t extra_arg = 0;
  uint32_t clobbers = 0;
  const uint8_t* code = nullptr;
  int32_t code_length = 0;
};

// The error callback (option 14): the interface code and the fragment of the last error.
using ErrorCallback = void(QX_STDCALL*)(int32_t code, const char16_t* fragment);

void QX_STDCALL qxCompile(const char16_t* text, const TypeDescriptor* descriptor, uint32_t* handle);
void QX_STDCALL qxCommand(int32_t group, int32_t code);
void QX_STDCALL qxGetErrorCode(int32_t* code);
void QX_STDCALL qxSetOption(int32_t option, int32_t value, int32_t extra);
void QX_STDCALL qxSetVariable(const char16_t* name, void* address, int32_t type);
void QX_STDCALL qxSetConstant(const char16_t* name, const void* value, int32_t type);
void QX_STDCALL qxAddFunction(const char16_t* text, const FunctionDescriptor* descriptor, int32_t* row);
void QX_STDCALL qxAddFunctionName(int32_t row, const char16_t* name);
void QX_STDCALL qxCompileDerivative(const char16_t* text, int32_t order, uint32_t* handle);
void QX_STDCALL qxDerivativeText(const char16_t* text, int32_t order, std::u16string* out);
void QX_STDCALL qxSetDiffVariable(const char16_t* name);
void QX_STDCALL qxGetInfo(int32_t query, uint32_t handle_or_row, void* out);
void QX_STDCALL qxInitDescriptor(FunctionDescriptor* descriptor);

// Where the engine shows its error boxes (the toolkit's, or stdio for kvtf-cli).
void qx_set_host(Host* host);

// ---- Beyond the classic interface: what a tool needs to explain a failure or a compile.

struct QxLastError {
  int32_t code = 0;          // as qxGetErrorCode: the engine's code, else the differentiator's
  int32_t internal = 0;      // 200..207 when a fault or a lack of memory stopped the last compile
  std::u16string message;    // the text of `code`, or of `internal` when `code` is 0
  std::u16string fragment;   // the piece of text the error concerns, when there is one
};
void QX_STDCALL qxGetLastError(QxLastError* out);

// The levels a formula becomes, one per line (index, row name, depth, operand kind, negate,
// argument form, parent, scale/offset when set); on a failure the text stays empty and the
// error is set as qxCompile sets it.
void QX_STDCALL qxLevelsText(const char16_t* text, std::u16string* out);

}  // namespace kvtf
