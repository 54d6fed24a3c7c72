// Calls one compiled function and checks the calling convention. In: the entry, a cell
// that EAX, EBX, ECX and EDX point to, where ST(0) goes (null when the function stores its
// result itself); out: ST(0) stored and 0 returned, 6 returned when the function left one
// x87 value fewer than it should (nothing is stored then), or
// kvtf_fuzz_broken_convention(what) when it changed EBX, ESI, EDI, EBP or ESP or left
// values over (what: 1 ESP, 2 EBX, 3 ESI, 4 EDI, 5 EBP, 7 x87 values left over).
//
// long double through ST(0) or not, the cdecl prototype is
//   int kvtf_fuzz_call(const void* entry, void* cell, void* st0_out);

        .intel_syntax noprefix
        .text

        .set    kSpare, 64              // bytes above the return address a result at [ESP+d] may use
        .set    kFrame, kSpare + 16     // spare, then the expected ESP and the x87 status before
        .set    kArgs, kFrame + 20      // first argument: four saved registers and our return address
        .set    kCanaryEsi, 0x51515151
        .set    kCanaryEdi, 0x0D0D0D0D
        .set    kCanaryEbp, 0x0B0B0B0B

        .globl  kvtf_fuzz_call
        .type   kvtf_fuzz_call, @function
        .p2align 4
kvtf_fuzz_call:
        push    ebp
        push    ebx
        push    esi
        push    edi
        sub     esp, kFrame
        mov     [esp + kSpare], esp
        fnstsw  ax
        shr     eax, 11
        mov     [esp + kSpare + 4], eax
        mov     ecx, [esp + kArgs + 4]
        mov     eax, ecx
        mov     ebx, ecx
        mov     edx, ecx
        mov     esi, kCanaryEsi
        mov     edi, kCanaryEdi
        mov     ebp, kCanaryEbp
        call    dword ptr [esp + kArgs]
        fwait                           // a fault still pending surfaces here, inside the guard
        cmp     esp, [esp + kSpare]
        jne     .Lbad_esp
        cmp     ebx, [esp + kArgs + 4]
        jne     .Lbad_ebx
        cmp     esi, kCanaryEsi
        jne     .Lbad_esi
        cmp     edi, kCanaryEdi
        jne     .Lbad_edi
        cmp     ebp, kCanaryEbp
        jne     .Lbad_ebp
        // TOP (status bits 11..13) must have moved by one push for an ST(0) result, by none
        // otherwise: (expected - moved) mod 8 is 0, 1 when a value went missing, else more.
        fnstsw  ax
        shr     eax, 11
        mov     ecx, [esp + kSpare + 4]
        sub     ecx, eax                // pushes made
        mov     edx, [esp + kArgs + 8]
        xor     eax, eax
        test    edx, edx
        setnz   al                      // pushes expected
        sub     eax, ecx
        and     eax, 7
        jz      .Lstore
        cmp     eax, 1
        jne     .Lbad_depth
        mov     eax, 6
        jmp     .Ldone
.Lstore:
        test    edx, edx
        jz      .Ldone
        fstp    tbyte ptr [edx]
.Ldone:
        add     esp, kFrame
        pop     edi
        pop     esi
        pop     ebx
        pop     ebp
        ret

.Lbad_esp:
        mov     eax, 1
        jmp     .Lbroken
.Lbad_ebx:
        mov     eax, 2
        jmp     .Lbroken
.Lbad_esi:
        mov     eax, 3
        jmp     .Lbroken
.Lbad_edi:
        mov     eax, 4
        jmp     .Lbroken
.Lbad_ebp:
        mov     eax, 5
        jmp     .Lbroken
.Lbad_depth:
        mov     eax, 7
.Lbroken:
        and     esp, -16
        sub     esp, 12
        push    eax
        call    kvtf_fuzz_broken_convention
        ud2
        .size   kvtf_fuzz_call, . - kvtf_fuzz_call

        .section .note.GNU-stack, "", @progbits
