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

routine kvtf_rt_sinh
        exp_body                        // e
        fld1
        fdiv    st, st(1)               // 1/e, e
        fsubp   st(1), st               // e - 1/e
        call    .Lpc_eax
.Lsinh_pc:
        fmul    qword ptr [eax + .Lhalf - .Lsinh_pc]
        ret
end_routine kvtf_rt_sinh

routine kvtf_rt_cosh
        exp_body
        fld1
        fdiv    st, st(1)
        faddp   st(1), st               // e + 1/e
        call    .Lpc_eax
.Lcosh_pc:
        fmul    qword ptr [eax + .Lhalf - .Lcosh_pc]
        ret
end_routine kvtf_rt_cosh

routine kvtf_rt_tanh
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
end_routine kvtf_rt_tanh

routine kvtf_rt_cotanh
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
end_routine kvtf_rt_cotanh

// ln(|x| + sqrt(x^2 + 1)) with the sign of x: x + sqrt(x^2 + 1) itself cancels for
// negative x and reaches 0 below about -4.3e9. For x >= 0 the two are the same.
routine kvtf_rt_arcsinh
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
end_routine kvtf_rt_arcsinh

routine kvtf_rt_arccosh
        fld     st(0)
        fmul    st, st(0)
        fld1
        fsubp   st(1), st               // x^2 - 1, x
        fsqrt                           // invalid below 1
        faddp   st(1), st
        natural_log
        ret
end_routine kvtf_rt_arccosh

routine kvtf_rt_arctanh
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
end_routine kvtf_rt_arctanh

routine kvtf_rt_arccotanh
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
.Ltwo:  .long 2

        .section .note.GNU-stack,"",@progbits
