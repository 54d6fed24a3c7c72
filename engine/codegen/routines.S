// Run-time routines that generated code calls through a register. In: reals on the x87
// stack, an integer or an array address in EAX, listed values on the CPU stack; out: one value in ST(0).
//
// Every routine stays within the x87 registers its function-table row declares beyond
// its arguments, changes no CPU register outside its row's clobber mask and the register
// it is called through, and uses at most one 4-byte temporary on the CPU stack (a thunk's
// return address and saved registers aside). Domain errors are left to the x87 unit: the
// guarded call unmasks invalid operation, zero divide and overflow.
//
// The code is position independent: constants live in .text and are addressed from the
// return address of a local thunk, so the executable needs no text relocations.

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

// Five waits: a pending x87 fault is raised inside the routine, not after it.
.macro five_waits
        .rept 5
        fwait
        .endr
.endm

// ---- One real argument -------------------------------------------------------------

routine kvtf_rt_exp
        exp_body
        ret
end_routine kvtf_rt_exp

// ---- The hyperbolic family ----------------------------------------------------------
// Forming e^y and then subtracting 1, or 1 + u and then taking ln, loses the digits that
// sinh, tanh and the inverses of small arguments are made of; F2XM1 and FYL2XP1 give
// e^y - 1 and ln(1 + u) without that step. The odd functions work on |x| and give the
// result the sign of x.

// Takes the sign off x in ST(0) and keeps the status word of FTST in the 4-byte
// temporary: C0 (bit 8) says x < 0. -0 is not below 0, so f(-0) = +0, as ln 1 gives.
.macro push_sign
        ftst
        fnstsw  ax
        fabs
        push    eax
.endm

// Gives ST(0) the sign that push_sign kept.
.macro pop_sign
        pop     eax
        test    ah, 1
        jz      .Lpositive\@
        fchs
.Lpositive\@:
.endm

// e^y - 1 for y >= 0 in ST(0); two registers beyond y. Up to t = y log2 e = 1 F2XM1
// gives 2^t - 1 directly; beyond it e^y >= 2, so subtracting 1 loses at most one bit.
.macro expm1_body
        fldl2e
        fmulp   st(1), st               // t
        fld1
        fcomip  st, st(1)               // CF: 1 below t
        jb      .Lwide\@
        f2xm1
        jmp     .Ldone\@
.Lwide\@:
        two_power
        fld1
        fsubp   st(1), st
.Ldone\@:
.endm

// e^y / 2 for y in ST(0): 2^(y log2 e - 1); two registers beyond y. For y >= 23 this is
// sinh y and cosh y to the last bit (e^-y is below half an ulp of e^y), and it stays finite
// up to the end of the extended range, where e^y - 1 overflows a little earlier.
.macro half_exp_body
        fldl2e
        fmulp   st(1), st
        fld1
        fsubp   st(1), st
        two_power
.endm

// ln(1 + u) for u in ST(0); two registers beyond u. FYL2XP1 keeps the digits of a small u
// that 1 + u would round away, but takes only |u| < 1 - sqrt(2)/2; beyond that 1 + u
// costs at most an ulp of a logarithm above 0.25. A u below -1 (an argument outside the
// domain) goes the second way, where FYL2X raises invalid operation. \pc: the label
// whose address EAX holds.
.macro log1p_body pc
        fld     st(0)
        fabs
        fld     qword ptr [eax + .Llog1p_limit - \pc]
        fcomip  st, st(1)               // CF or ZF: the limit not above |u|
        fstp    st(0)
        fldln2
        fxch    st(1)                   // u, ln 2
        jbe     .Lwide\@
        fyl2xp1
        jmp     .Ldone\@
.Lwide\@:
        fld1
        faddp   st(1), st
        fyl2x
.Ldone\@:
.endm

// Jumps to \target when y in ST(0) is at least 23, where tanh and cotanh are 1 to the
// last bit and sinh and cosh are e^y / 2. \pc: the label whose address EAX holds.
.macro if_saturated pc, target
        fild    dword ptr [eax + .Lsaturation - \pc]
        fcomip  st, st(1)               // CF or ZF: 23 not above y
        jbe     \target
.endm

// sinh x = (E + E / (E + 1)) / 2 with E = e^|x| - 1, signed: nothing cancels.
routine kvtf_rt_sinh
        push_sign                       // y = |x|
        call    .Lpc_eax
.Lsinh_pc:
        if_saturated .Lsinh_pc, .Lsinh_wide
        expm1_body                      // E
        fld1
        fadd    st, st(1)               // E + 1, E
        fdivr   st, st(1)               // E / (E + 1), E
        faddp   st(1), st
        fmul    qword ptr [eax + .Lhalf - .Lsinh_pc]
        jmp     .Lsinh_sign
.Lsinh_wide:
        half_exp_body                   // overflow beyond the extended range
.Lsinh_sign:
        pop_sign
        ret
end_routine kvtf_rt_sinh

// cosh x = (e + 1/e) / 2 with e = e^|x|: a sum of two positive terms. From |x|, so a
// large negative x overflows like a large positive one instead of dividing 1 by 0.
routine kvtf_rt_cosh
        fabs
        call    .Lpc_eax
.Lcosh_pc:
        if_saturated .Lcosh_pc, .Lcosh_wide
        exp_body
        fld1
        fdiv    st, st(1)               // 1/e, e
        faddp   st(1), st
        fmul    qword ptr [eax + .Lhalf - .Lcosh_pc]
        ret
.Lcosh_wide:
        half_exp_body
        ret
end_routine kvtf_rt_cosh

// tanh x = E / (E + 2) with E = e^(2|x|) - 1, signed; 1 from |x| = 23 on, before e^2|x|
// could overflow.
routine kvtf_rt_tanh
        push_sign
        call    .Lpc_eax
.Ltanh_pc:
        if_saturated .Ltanh_pc, .Ltanh_one
        fadd    st, st(0)               // 2y
        expm1_body                      // E
        fld1
        fadd    st, st(0)               // 2, E
        fadd    st, st(1)               // E + 2, E
        fdivp   st(1), st               // E / (E + 2)
        jmp     .Ltanh_sign
.Ltanh_one:
        fstp    st(0)
        fld1
.Ltanh_sign:
        pop_sign
        ret
end_routine kvtf_rt_tanh

// cotanh x = (E + 2) / E with E = e^(2|x|) - 1, signed: zero divide at x = 0, and
// cotanh 1e-300 = 1e300 since E keeps the digits of 2|x|. 1 from |x| = 23 on.
routine kvtf_rt_cotanh
        push_sign
        call    .Lpc_eax
.Lcotanh_pc:
        if_saturated .Lcotanh_pc, .Lcotanh_one
        fadd    st, st(0)
        expm1_body
        fld1
        fadd    st, st(0)
        fadd    st, st(1)               // E + 2, E
        fdivrp  st(1), st               // (E + 2) / E
        jmp     .Lcotanh_sign
.Lcotanh_one:
        fstp    st(0)
        fld1
.Lcotanh_sign:
        pop_sign
        ret
end_routine kvtf_rt_cotanh

// The signed half of e^|x| - 1, H = sign(x) (e^|x| - 1) / 2: what sinh and cosh of one
// argument share, and tanh and cotanh after them. The code generator derives each from H
// without a branch (w = |H| + 1/2 is e^|x| / 2):
//   sinh = H + H / (2w), cosh = w + 1 / (4w), tanh = sinh / cosh.
// H stays finite as far as sinh and cosh do. Two registers beyond x; no row calls it.
routine kvtf_rt_half_expm1
        push_sign
        call    .Lpc_eax
.Lhalf_expm1_pc:
        if_saturated .Lhalf_expm1_pc, .Lhalf_expm1_wide
        expm1_body
        fmul    qword ptr [eax + .Lhalf - .Lhalf_expm1_pc]
        jmp     .Lhalf_expm1_sign
.Lhalf_expm1_wide:
        half_exp_body
        fsub    qword ptr [eax + .Lhalf - .Lhalf_expm1_pc]
.Lhalf_expm1_sign:
        pop_sign
        ret
end_routine kvtf_rt_half_expm1

// arcsinh x = ln(1 + u), u = |x| + x^2 / (1 + sqrt(1 + x^2)), signed: u keeps the digits
// of a small x that |x| + sqrt(x^2 + 1) loses. From |x| = 2^32 on ln(2|x|), where
// x^2 would overflow before the logarithm could.
routine kvtf_rt_arcsinh
        push_sign
        call    .Lpc_eax
.Larcsinh_pc:
        fld     qword ptr [eax + .Lln_2x_from - .Larcsinh_pc]
        fcomip  st, st(1)               // CF: 2^32 below y
        jb      .Larcsinh_wide
        fld     st(0)
        fmul    st, st(0)               // y^2, y
        fld1
        fadd    st, st(1)               // 1 + y^2, y^2, y
        fsqrt
        fadd    qword ptr [eax + .Lone - .Larcsinh_pc]
        fdivp   st(1), st               // y^2 / (1 + sqrt(1 + y^2)), y
        faddp   st(1), st               // u
        log1p_body .Larcsinh_pc
        jmp     .Larcsinh_sign
.Larcsinh_wide:
        natural_log
        fldln2
        faddp   st(1), st               // ln y + ln 2
.Larcsinh_sign:
        pop_sign
        ret
end_routine kvtf_rt_arcsinh

// arccosh x = ln(1 + u), u = d + sqrt(d (d + 2)), d = x - 1 (exact near 1): invalid
// below 1 from the square root of d. From x = 2^32 on ln(2x).
routine kvtf_rt_arccosh
        call    .Lpc_eax
.Larccosh_pc:
        fld     qword ptr [eax + .Lln_2x_from - .Larccosh_pc]
        fcomip  st, st(1)
        jb      .Larccosh_wide
        fld1
        fsubp   st(1), st               // d
        fld     st(0)
        fsqrt                           // sqrt d, d: invalid below 1
        fld     st(1)
        fiadd   dword ptr [eax + .Ltwo - .Larccosh_pc]
        fsqrt                           // sqrt(d + 2), sqrt d, d
        fmulp   st(1), st
        faddp   st(1), st               // u
        log1p_body .Larccosh_pc
        ret
.Larccosh_wide:
        natural_log
        fldln2
        faddp   st(1), st
        ret
end_routine kvtf_rt_arccosh

// arctanh x = ln(1 + 2|x| / (1 - |x|)) / 2, signed: zero divide at |x| = 1, invalid
// beyond (1 + u below 0).
routine kvtf_rt_arctanh
        push_sign
        call    .Lpc_eax
.Larctanh_pc:
        fld1
        fsub    st, st(1)               // 1 - y, y
        fxch    st(1)
        fadd    st, st(0)               // 2y, 1 - y
        fdivrp  st(1), st               // u = 2y / (1 - y)
        log1p_body .Larctanh_pc
        fmul    qword ptr [eax + .Lhalf - .Larctanh_pc]
        pop_sign
        ret
end_routine kvtf_rt_arctanh

// arccotanh x = ln(1 + 2 / (|x| - 1)) / 2, signed: zero divide at |x| = 1, invalid
// below.
routine kvtf_rt_arccotanh
        push_sign
        call    .Lpc_eax
.Larccotanh_pc:
        fld1
        fsubp   st(1), st               // y - 1
        fld1
        fadd    st, st(0)               // 2, y - 1
        fdivrp  st(1), st               // u = 2 / (y - 1)
        log1p_body .Larccotanh_pc
        fmul    qword ptr [eax + .Lhalf - .Larccotanh_pc]
        pop_sign
        ret
end_routine kvtf_rt_arccotanh

routine kvtf_rt_arcsin
        fld     st(0)
        fmul    st, st(0)
        fld1
        fsubrp  st(1), st               // 1 - x^2, x
        fsqrt
        fpatan                          // angle of (sqrt(1 - x^2), x)
        ret
end_routine kvtf_rt_arcsin

routine kvtf_rt_arccos
        fld     st(0)
        fmul    st, st(0)
        fld1
        fsubrp  st(1), st
        fsqrt                           // s, x
        fxch    st(1)                   // x, s
        fpatan                          // angle of (x, s): 0 .. pi since s >= 0
        ret
end_routine kvtf_rt_arccos

// The status word passes through AX, which sign must keep, so EAX is saved around it.
routine kvtf_rt_sign
        push    eax
        ftst
        fnstsw  ax
        fstp    st(0)                   // pop before push: no register beyond x
        sahf
        je      1f                      // C3: x = 0, either sign
        fld1
        jae     2f                      // C0 clear: x > 0
        fchs
2:      pop     eax
        ret
1:      fldz
        pop     eax
        ret
end_routine kvtf_rt_sign

// ---- Two real arguments: first in ST(1), second in ST(0) ----------------------------

// logn(a, x) = log2 x / log2 a; ST(1) = a, ST(0) = x.
routine kvtf_rt_logn
        fld1
        fxch    st(1)                   // x, 1, a
        fyl2x                           // log2 x, a
        fxch    st(1)
        fld1
        fxch    st(1)                   // a, 1, log2 x
        fyl2x                           // log2 a, log2 x
        fdivp   st(1), st
        ret
end_routine kvtf_rt_logn

// ---- Integer power and root: a real in ST(0), an integer in EAX ---------------------

// x^|n| by squaring into ST(0); EAX = n is kept for the sign, EDX holds the bits still
// to go. One register beyond x.
.macro int_power_loop
        mov     edx, eax
        test    edx, edx
        jns     .Lpos\@
        neg     edx                     // |n|; 2^31 stays as an unsigned count
.Lpos\@:
        fld1
        fxch    st(1)                   // p = x, acc = 1
        test    edx, edx
        jz      .Ldone\@
.Lbit\@:
        shr     edx, 1
        jnc     .Lskip\@
        fmul    st(1), st               // acc *= p
.Lskip\@:
        jz      .Ldone\@                // ZF still from shr
        fmul    st, st(0)               // p = p^2, only when another bit follows
        jmp     .Lbit\@
.Ldone\@:
        fstp    st(0)                   // acc
.endm

routine kvtf_rt_ipwr
.Lipwr:
        int_power_loop
        test    eax, eax
        jns     1f
        fld1                            // D9 E8, DE F1: 1 / acc
        fdivrp  st(1), st
1:      ret
end_routine kvtf_rt_ipwr

routine kvtf_rt_ipwr_alt
.Lipwr_alt:
        int_power_loop
        test    eax, eax
        jns     1f
        call    .Lpc_ecx
.Lipwr_alt_pc:
        fdivr   qword ptr [ecx + .Lone - .Lipwr_alt_pc]     // 1.0 from memory / acc
1:      five_waits
        ret
end_routine kvtf_rt_ipwr_alt

// The n-th root of x; BX is the sign flag, [esp] holds n for the integer divide.
routine kvtf_rt_iroot
.Liroot:
        push    eax
        xor     bx, bx
        ftst
        fnstsw  ax
        sahf
        je      .Liroot_zero            // root of 0 is 0
        ja      .Liroot_pos
        test    byte ptr [esp], 1
        jz      .Liroot_even
        fchs                            // odd degree: minus the root of |x|
        inc     bx
.Liroot_pos:
        fld1
        fidiv   dword ptr [esp]         // 1/n, x: zero divide for degree 0
        fxch    st(1)
        fyl2x                           // log2 x / n
        two_power
        test    bx, bx
        jz      .Liroot_zero
        fchs
.Liroot_zero:
        pop     eax
        ret
.Liroot_even:
        // An even root of a negative number: the processor's integer divide fault.
        xor     eax, eax
        xor     ebx, ebx
        div     ebx
end_routine kvtf_rt_iroot

// ---- Real power and real-degree root: ST(1) = x, ST(0) = y or d ----------------------

// Compares ST(0) with itself rounded to a 32-bit integer k, left in EAX; ZF set when
// equal. A value beyond 32 bits makes the store signal invalid operation.
.macro integer_test
        push    eax
        fist    dword ptr [esp]
        ficom   dword ptr [esp]
        fnstsw  ax
        sahf
        pop     eax                     // flags kept
.endm

.macro real_power int_entry, alt
        integer_test
        jne     .Lreal\@
        jp      .Lreal\@
        fstp    st(0)                   // x, k in EAX: the integer power exactly
        jmp     \int_entry
.Lreal\@:
        fxch    st(1)                   // x, y
        ftst
        fnstsw  ax
        sahf
        je      .Lzero\@
        fyl2x                           // y * log2 x: invalid for x < 0
        two_power
.Lend\@:
        .if \alt
        five_waits
        .endif
        ret
.Lzero\@:
        fstp    st(0)                   // 0 to any non-integer power is 0
        fstp    st(0)
        fldz
        jmp     .Lend\@
.endm

routine kvtf_rt_fpwr
        real_power .Lipwr, 0
end_routine kvtf_rt_fpwr

routine kvtf_rt_fpwr_alt
        real_power .Lipwr_alt, 1
end_routine kvtf_rt_fpwr_alt

routine kvtf_rt_froot
        integer_test
        jne     1f
        jp      1f
        fstp    st(0)
        jmp     .Liroot
1:      fxch    st(1)                   // x, d
        fld1
        fxch    st(1)                   // x, 1, d
        fyl2x                           // log2 x, d
        fdivrp  st(1), st               // log2 x / d
        two_power
        ret
end_routine kvtf_rt_froot

// ---- Factorial load: n in EAX ------------------------------------------------------

// Only EAX changes; ECX is saved around the table address.
routine kvtf_rt_fact
        cmp     eax, 1754               // unsigned: negative n is out of range too
        ja      1f
        push    ecx
        call    .Lpc_ecx
        add     ecx, offset _GLOBAL_OFFSET_TABLE_       // ECX = the GOT, as C++ code finds it
        lea     eax, [eax + eax*4]
        fld     tbyte ptr [ecx + eax*2 + kvtf_factorial_table@GOTOFF]
        pop     ecx
        ret
1:      fldz                            // no entry: 0/0 raises invalid operation, one value left
        fdiv    st, st(0)
        ret
end_routine kvtf_rt_fact

// ---- Aggregates over an array: EAX = element 0, count at [EAX-4] ---------------------
// Called through ECX, which is the only register they change. Types: f float, d double, x extended
// (10 bytes; ECX then holds 5 * index so that [EAX + ECX*2] addresses it), i int32.

.macro load_at type
        .ifc \type,f
        fld     dword ptr [eax + ecx*4]
        .endif
        .ifc \type,d
        fld     qword ptr [eax + ecx*8]
        .endif
        .ifc \type,x
        fld     tbyte ptr [eax + ecx*2]
        .endif
        .ifc \type,i
        fild    dword ptr [eax + ecx*4]
        .endif
.endm

.macro load_first type
        .ifc \type,f
        fld     dword ptr [eax]
        .endif
        .ifc \type,d
        fld     qword ptr [eax]
        .endif
        .ifc \type,x
        fld     tbyte ptr [eax]
        .endif
        .ifc \type,i
        fild    dword ptr [eax]
        .endif
.endm

.macro scale_index type
        .ifc \type,x
        lea     ecx, [ecx + ecx*4]
        .endif
.endm

// Sets ZF when the index reaches 0.
.macro index_down type
        .ifc \type,x
        sub     ecx, 5
        .else
        sub     ecx, 1
        .endif
.endm

.macro index_up type
        .ifc \type,x
        add     ecx, 5
        .else
        add     ecx, 1
        .endif
.endm

// EAX := one past the last element (ECX = count, scaled for x).
.macro end_pointer type
        .ifc \type,d
        lea     eax, [eax + ecx*8]
        .else
        .ifc \type,x
        lea     eax, [eax + ecx*2]
        .else
        lea     eax, [eax + ecx*4]
        .endif
        .endif
.endm

// Adds the term in ST(0) to the accumulator in ST(1).
.macro combine op
        .ifc \op,sum
        faddp   st(1), st
        .endif
        .ifc \op,sumq
        fmul    st, st(0)
        faddp   st(1), st
        .endif
        .ifc \op,prod
        fmulp   st(1), st
        .endif
.endm

// a[c-1] (op) a[0] (op) a[c-2] (op) ... (op) a[1]; finish: none, avr or norm.
.macro fold_array name, type, op, finish
routine kvtf_rt_\name\()_\type
        mov     ecx, [eax - 4]
        test    ecx, ecx
        jle     .Lempty\@
        dec     ecx
        scale_index \type
        load_at \type                   // a[c-1]
        .ifc \op,sumq
        fmul    st, st(0)
        .endif
        test    ecx, ecx
        jz      .Ldone\@
        load_first \type                // a[0]
        combine \op
.Lnext\@:
        index_down \type
        jz      .Ldone\@
        load_at \type
        combine \op
        jmp     .Lnext\@
.Ldone\@:
        .ifc \finish,avr
        fidiv   dword ptr [eax - 4]
        .endif
        .ifc \finish,norm
        fsqrt
        .endif
        ret
.Lempty\@:                              // no element is read
        .ifc \op,prod
        fld1
        .else
        fldz
        .endif
        ret
end_routine kvtf_rt_\name\()_\type
.endm

// current = a[0]; for i = 1 .. c-1 the later element wins unless `keep` says the current
// one stays (fcmovb: a[i] below, for max; fcmovnbe: a[i] above, for min).
.macro extreme_array name, type, keep
routine kvtf_rt_\name\()_\type
        mov     ecx, [eax - 4]
        test    ecx, ecx
        jle     .Lempty\@
        load_first \type
        push    eax
        scale_index \type
        end_pointer \type
        neg     ecx                     // a[i] at EAX + (i - c) * size
.Lnext\@:
        index_up \type
        jz      .Ldone\@
        load_at \type                   // a[i], current
        fcomi   st, st(1)
        \keep   st, st(1)
        fstp    st(1)
        jmp     .Lnext\@
.Ldone\@:
        pop     eax
        ret
.Lempty\@:
        fldz
        ret
end_routine kvtf_rt_\name\()_\type
.endm

.irp type, f, d, x, i
        fold_array sum, \type, sum, none
        fold_array sumq, \type, sumq, none
        fold_array avr, \type, sum, avr
        fold_array norm, \type, sumq, norm
        fold_array prod, \type, prod, none
        extreme_array max, \type, fcmovb
        extreme_array min, \type, fcmovnbe
.endr

routine kvtf_rt_len
        fild    dword ptr [eax - 4]
        ret
end_routine kvtf_rt_len

// ---- Aggregates over listed 10-byte values ----------------------------------------
// [esp+4] = address of v[0], [esp+8] = count; called through EAX, removed with ret 8.
// ECX is saved and counts down.

.macro fold_list name, op, finish
routine kvtf_rt_\name
        push    ecx
        mov     eax, [esp + 8]
        mov     ecx, [esp + 12]
        .ifc \op,prod
        fld1
        .else
        fldz
        .endif
        test    ecx, ecx
        jle     .Ldone\@
.Lnext\@:
        fld     tbyte ptr [eax]
        combine \op
        add     eax, 10
        dec     ecx
        jnz     .Lnext\@
        .ifc \finish,avr
        fidiv   dword ptr [esp + 12]
        .endif
        .ifc \finish,norm
        fsqrt
        .endif
.Ldone\@:
        pop     ecx
        ret     8
end_routine kvtf_rt_\name
.endm

// current = v[0]; v[i] replaces it only when strictly beyond it (`keep` = fcmovbe for
// max, fcmovnb for min: v[i] not above / not below keeps the current one).
.macro extreme_list name, keep
routine kvtf_rt_\name
        push    ecx
        mov     eax, [esp + 8]
        mov     ecx, [esp + 12]
        test    ecx, ecx
        jle     .Lempty\@
        fld     tbyte ptr [eax]
        dec     ecx
        jz      .Ldone\@
.Lnext\@:
        add     eax, 10
        fld     tbyte ptr [eax]
        fcomi   st, st(1)
        \keep   st, st(1)
        fstp    st(1)
        dec     ecx
        jnz     .Lnext\@
.Ldone\@:
        pop     ecx
        ret     8
.Lempty\@:
        fldz
        pop     ecx
        ret     8
end_routine kvtf_rt_\name
.endm

        fold_list sumd, sum, none
        fold_list sumqd, sumq, none
        fold_list avrd, sum, avr
        fold_list normd, sumq, norm
        fold_list prodd, prod, none
        extreme_list maxd, fcmovbe
        extreme_list mind, fcmovnb

routine kvtf_rt_lend
        fild    dword ptr [esp + 8]
        ret     8
end_routine kvtf_rt_lend

// ---- Called from C++ ---------------------------------------------------------------

// long double kvtf_call_real1(void (*routine)(), long double x), cdecl: the caller's x87
// stack is empty and EAX is its scratch register, so the routine's convention fits inside.
routine kvtf_call_real1
        fld     tbyte ptr [esp + 8]
        mov     eax, [esp + 4]
        call    eax
        ret
end_routine kvtf_call_real1

// ---- Position-independent addressing ----------------------------------------------

        .p2align 4
.Lpc_eax:
        mov     eax, [esp]
        ret
.Lpc_ecx:
        mov     ecx, [esp]
        ret

        .p2align 3
.Lhalf: .double 0.5
.Lone:  .double 1.0
.Lln_2x_from:
        .double 4294967296.0            // 2^32: 1/(4x^2) is far below an ulp of ln(2x)
.Llog1p_limit:
        .double 0.29                    // below 1 - sqrt(2)/2, FYL2XP1's limit
.Ltwo:  .long 2
.Lsaturation:
        .long 23

        .section .note.GNU-stack,"",@progbits
