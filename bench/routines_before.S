// The hyperbolic routines as they were before e^x - 1 and ln(1 + u) replaced their
// e^x and ln (from engine/codegen/routines.S at e926873), kept only so that
// routine_bench can set the cost of the new ones against them. Same calling convention:
// x in ST(0), the value left in ST(0), EAX changed.

        .intel_syntax noprefix
        .text

.macro routine name
        .globl  \name
        .type   \name, @function
        .p2align 4
\name:
.endm

.macro end_routine name
        .size   \name, . - \name
.endm

// 2^t for t in ST(0): n = t rounded to nearest, f = t - n, (2^f - 1 + 1) scaled by 2^n.
// Two registers beyond t.
.macro two_power
        fld     st(0)                   // D9 C0: t, t
        frndint                         // D9 FC: n, t
        fsub    st(1), st               // DC E9: n, f
        fxch    st(1)                   // D9 C9: f, n
        f2xm1                           // D9 F0: 2^f - 1, n
        fld1                            // D9 E8
        faddp   st(1), st               // DE C1: 2^f, n
        fscale                          // D9 FD: 2^t, n
        fstp    st(1)                   // DD D9: 2^t
.endm

// e^x for x in ST(0); two registers beyond x.
.macro exp_body
        fldl2e
        fmulp   st(1), st
        two_power
.endm

// ln x for x in ST(0): ln 2 * log2 x; one register beyond x.
.macro natural_log
        fldln2
        fxch    st(1)
        fyl2x
.endm

routine kvtf_before_sinh
        exp_body                        // e
        fld1
        fdiv    st, st(1)               // 1/e, e
        fsubp   st(1), st               // e - 1/e
        call    .Lpc_eax
.Lsinh_pc:
        fmul    qword ptr [eax + .Lhalf - .Lsinh_pc]
        ret
end_routine kvtf_before_sinh

routine kvtf_before_cosh
        exp_body
        fld1
        fdiv    st, st(1)
        faddp   st(1), st               // e + 1/e
        call    .Lpc_eax
.Lcosh_pc:
        fmul    qword ptr [eax + .Lhalf - .Lcosh_pc]
        ret
end_routine kvtf_before_cosh

routine kvtf_before_tanh
        call    .Lpc_eax
.Ltanh_pc:
        fimul   dword ptr [eax + .Ltwo - .Ltanh_pc]
        exp_body                        // e = exp 2x
        fld     st(0)
        fld1                            // 1, e, e
        fsub    st(2), st               // 1, e, e - 1
        faddp   st(1), st               // e + 1, e - 1
        fdivp   st(1), st               // (e - 1) / (e + 1)
        ret
end_routine kvtf_before_tanh

routine kvtf_before_cotanh
        call    .Lpc_eax
.Lcotanh_pc:
        fimul   dword ptr [eax + .Ltwo - .Lcotanh_pc]
        exp_body
        fld     st(0)
        fld1
        fsub    st(2), st               // 1, e, e - 1
        faddp   st(1), st               // e + 1, e - 1
        fdivrp  st(1), st               // (e + 1) / (e - 1): zero divide at x = 0
        ret
end_routine kvtf_before_cotanh

// ln(|x| + sqrt(x^2 + 1)) with the sign of x: x + sqrt(x^2 + 1) itself cancels for
// negative x and reaches 0 below about -4.3e9. For x >= 0 the two are the same.
routine kvtf_before_arcsinh
        fld     st(0)
        fmul    st, st(0)               // x^2, x
        fld1
        faddp   st(1), st               // x^2 + 1, x
        fsqrt
        fld     st(1)
        fabs
        faddp   st(1), st               // |x| + sqrt(x^2 + 1), x
        natural_log                     // r, x
        fldz
        fucomip st, st(2)               // 0 above x: CF = ZF = 0
        fld     st(0)
        fchs                            // -r, r, x
        fxch    st(1)                   // r, -r, x
        fcmovnbe st, st(1)              // -r when x < 0
        fstp    st(2)
        fstp    st(0)
        ret
end_routine kvtf_before_arcsinh

routine kvtf_before_arccosh
        fld     st(0)
        fmul    st, st(0)
        fld1
        fsubp   st(1), st               // x^2 - 1, x
        fsqrt                           // invalid below 1
        faddp   st(1), st
        natural_log
        ret
end_routine kvtf_before_arccosh

routine kvtf_before_arctanh
        fld1
        fld     st(0)                   // 1, 1, x
        fadd    st, st(2)               // 1 + x, 1, x
        fxch    st(2)                   // x, 1, 1 + x
        fsubp   st(1), st               // 1 - x, 1 + x
        fdivp   st(1), st               // (1 + x) / (1 - x)
        natural_log
        call    .Lpc_eax
.Larctanh_pc:
        fmul    qword ptr [eax + .Lhalf - .Larctanh_pc]
        ret
end_routine kvtf_before_arctanh

routine kvtf_before_arccotanh
        fld1
        fld     st(1)                   // x, 1, x
        fadd    st, st(1)               // x + 1, 1, x
        fxch    st(2)                   // x, 1, x + 1
        fsubrp  st(1), st               // x - 1, x + 1
        fdivp   st(1), st               // (x + 1) / (x - 1)
        natural_log
        call    .Lpc_eax
.Larccotanh_pc:
        fmul    qword ptr [eax + .Lhalf - .Larccotanh_pc]
        ret
end_routine kvtf_before_arccotanh

// x itself: what a call costs with nothing computed.
routine kvtf_before_identity
        ret
end_routine kvtf_before_identity

        .p2align 4
.Lpc_eax:
        mov     eax, [esp]
        ret

        .p2align 3
.Lhalf: .double 0.5
.Ltwo:  .long 2

        .section .note.GNU-stack,"",@progbits
