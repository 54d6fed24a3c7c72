// Calls one run-time routine exactly as generated code does. In: a RoutineCall record
// (registers, x87 arguments, pushed arguments, call register); out: the same record with
// the registers, stack pointer, x87 environment and values the routine left.
//
// Below the arguments the x87 stack is filled with sentinels up to its 8 registers, so a
// routine that uses more registers than its row declares overflows the stack and faults.

        .intel_syntax noprefix

// Offsets of RoutineCall (routines_test.cpp asserts them).
        .equ VIA, 0             // 0 EAX, 1 EBX, 2 ECX, 3 EDX
        .equ FILL, 4            // sentinels below the arguments
        .equ REALS, 8           // x87 arguments: 0, 1 or 2
        .equ PUSHES, 12         // CPU stack arguments: 0 or 2
        .equ PUSHED, 16         // pushed in this order
        .equ IN, 24             // eax ebx ecx edx esi edi ebp
        .equ OUT, 52
        .equ ESP_BEFORE, 80
        .equ ESP_AFTER, 84
        .equ SENTINEL, 88       // long double
        .equ REAL, 100          // long double[2], the first argument first
        .equ VALUES, 124        // long double[9]: ST(0), ST(1), ... after the call
        .equ ENV, 232           // 28-byte x87 environment after the call

        .bss
        .p2align 2
.Lrecord:
        .skip 4

        .text
        .globl  kvtf_test_call_routine
        .type   kvtf_test_call_routine, @function
kvtf_test_call_routine:
        push    ebp
        push    ebx
        push    esi
        push    edi
        mov     eax, [esp + 20]
        call    .Lpc_ecx
        add     ecx, offset _GLOBAL_OFFSET_TABLE_
        mov     [ecx + .Lrecord@GOTOFF], eax

        mov     ecx, [eax + FILL]
        test    ecx, ecx
        jz      2f
1:      fld     tbyte ptr [eax + SENTINEL]
        dec     ecx
        jnz     1b
2:      mov     ecx, [eax + REALS]
        test    ecx, ecx
        jz      3f
        fld     tbyte ptr [eax + REAL]
        cmp     ecx, 1
        je      3f
        fld     tbyte ptr [eax + REAL + 12]
3:      mov     [eax + ESP_BEFORE], esp
        cmp     dword ptr [eax + PUSHES], 0
        je      4f
        push    dword ptr [eax + PUSHED]
        push    dword ptr [eax + PUSHED + 4]
4:      mov     ecx, [eax + VIA]
        cmp     ecx, 1
        je      .Lvia_ebx
        cmp     ecx, 2
        je      .Lvia_ecx
        cmp     ecx, 3
        je      .Lvia_edx

.macro load_and_call reg
        mov     ebx, [eax + IN + 4]
        mov     ecx, [eax + IN + 8]
        mov     edx, [eax + IN + 12]
        mov     esi, [eax + IN + 16]
        mov     edi, [eax + IN + 20]
        mov     ebp, [eax + IN + 24]
        mov     eax, [eax + IN]
        call    \reg
        jmp     .Lreturned
.endm

.Lvia_eax:
        load_and_call eax
.Lvia_ebx:
        load_and_call ebx
.Lvia_ecx:
        load_and_call ecx
.Lvia_edx:
        load_and_call edx

.Lreturned:
        fwait                           // a pending x87 fault surfaces inside the guard
        push    eax
        call    .Lpc_eax
        add     eax, offset _GLOBAL_OFFSET_TABLE_
        mov     eax, [eax + .Lrecord@GOTOFF]
        mov     [eax + OUT + 4], ebx
        mov     [eax + OUT + 8], ecx
        mov     [eax + OUT + 12], edx
        mov     [eax + OUT + 16], esi
        mov     [eax + OUT + 20], edi
        mov     [eax + OUT + 24], ebp
        pop     ecx
        mov     [eax + OUT], ecx
        mov     [eax + ESP_AFTER], esp
        fnstenv [eax + ENV]             // also masks every exception for the pops below
        mov     ecx, [eax + FILL]
        inc     ecx
        lea     edx, [eax + VALUES]
5:      fstp    tbyte ptr [edx]
        add     edx, 12
        dec     ecx
        jnz     5b
        fninit
        fldcw   word ptr [eax + ENV]    // the control word the routine ran under
        mov     esp, [eax + ESP_BEFORE]
        pop     edi
        pop     esi
        pop     ebx
        pop     ebp
        ret
        .size   kvtf_test_call_routine, . - kvtf_test_call_routine

.Lpc_eax:
        mov     eax, [esp]
        ret
.Lpc_ecx:
        mov     ecx, [esp]
        ret

        .section .note.GNU-stack,"",@progbits
