#!/usr/bin/env python3
# Seed inputs and a dictionary for quorvex_fuzz. In: the repository's test sources and golden
# files; out: one file per formula in OUT_DIR (six option bytes, then the text), and DICT:
# the function table's names, the target's variables and the operators, as fuzzer tokens.
import hashlib
import pathlib
import re
import sys

HEADER = 6
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
FORMULA = re.compile(r'^[A-Za-z0-9_.,+\-*/^!()\[\]{}|<>=&#@;: ]+$')
PROSE = re.compile(r'[A-Za-z]{2,} [A-Za-z]{2,}')  # messages and test names, not formulas
PATH = re.compile(r'\.(cpp|h|txt|S)$|^/')
DEFINITION = re.compile(r'^([A-Za-z_]\w*)\(([^()]*)\)=(.+)$')
ARGUMENTS = ['x', 'y', 'n', 'd', 'f', 't', 'k', 'z']
# What quorvex_fuzz.cpp registers, and what the function table's golden file does not list.
VARIABLES = ['x', 'y', 'z', 't', 'a', 'b', 'c', 'A', 'G', 'n', 'k', 'm', 'd', 'f',
             'Xs', 'Ys', 'Zs', 'Is', 'Ds', 'Fs']
OTHER_TOKENS = ['cot', 'asin', 'acos', 'atan', 'acot', 'coth', 'asinh', 'acosh', 'atanh', 'acoth',
                'pi', '^', '!', '<=', '>=', '<>', '=', '<', '>', '|', '[', ']', '{', '}', '(', ')',
                ',', ';', 'e-', 'E+', '1e4000', '2147483647', '4294967296', '0.5', '-0', '\\x0A']  # the definition separator, escaped for the dictionary
# Texts the front end makes for itself and a user never should: the conditional's markers,
# the package marker, the call placeholder, parameter cells, numeric-derivative terms, and
# characters that no formula begins with.
INTERNAL_TOKENS = ['#JMP', '#JMPE', '#JMPEL', '#JMPEB', '#JMPB', '#JMPL', '#JMPNE', '#FLD1', '#FLDZ',
                   '@@PACKAGE', '@@func', '#0', 'a#0', '@diff(', '&', '#', '@', '@@', '$', '%', '~', '`',
                   '?', "'", '\\"', '\\\\', '_']
ODD_FIRST = '#@&$%~`?_\'"\\'



def unescape(text):
    return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t'}.get(m.group(1), m.group(1)), text)


def literals(path):
    for match in LITERAL.finditer(path.read_text(errors='replace')):
        yield unescape(match.group(1))


def golden_formulas(path):
    """The first field of each case line of a ';'-separated golden file."""
    for line in path.read_text(errors='replace').splitlines():
        if line.strip() and not line.lstrip().startswith('#'):
            yield line.split(';')[0].strip()


def as_input(text):
    """A definition gets a call of its own name after the newline."""
    m = DEFINITION.match(text.replace(' ', ''))
    if m:
        arity = len(m.group(2).split(',')) if m.group(2) else 0
        return text + '\n' + m.group(1) + '(' + ','.join(ARGUMENTS[:arity]) + ')'
    return text


def function_names(path):
    """Main names and aliases of the built-in rows: columns 2 and 3 of function_table.txt."""
    for line in path.read_text().splitlines():
        if line and not line.startswith('#'):
            yield from (name for name in line.split()[1:3] if name != '-')


def write_dictionary(root, path):
    tokens = list(function_names(root / 'tests/engine/fixtures/function_table.txt'))
    tokens += VARIABLES + OTHER_TOKENS + INTERNAL_TOKENS
    path.write_text(''.join(f'"{t}"\n' for t in dict.fromkeys(tokens)))


def main(root, out_dir, dictionary):
    root = pathlib.Path(root)
    out_dir = pathlib.Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    texts = set()
    for folder in ('tests/engine', 'tests/calc'):
        for path in sorted((root / folder).rglob('*')):
            if path.suffix in ('.cpp', '.h'):
                texts.update(literals(path))
    for path in sorted((root / 'tests/engine').rglob('*.txt')):
        texts.update(golden_formulas(path))
    kept = 0
    for text in sorted(texts):
        if not (1 <= len(text) <= 300) or not FORMULA.match(text) or PROSE.search(text) or PATH.search(text):
            continue
        body = as_input(text).encode()
        digest = hashlib.sha1(body).digest()
        # The calculator's settings, and settings drawn from the text's own hash.
        # The same text after a character that no formula begins with.
        odd = ODD_FIRST[digest[0] % len(ODD_FIRST)].encode() + body
        for header, text in ((bytes(HEADER), body), (digest[:HEADER], body), (digest[1:1 + HEADER], odd)):
            unit = header + text
            (out_dir / hashlib.sha1(unit).hexdigest()).write_bytes(unit)
        kept += 1
    write_dictionary(root, pathlib.Path(dictionary))
    print(f'{kept} formulas from the test tables, {3 * kept} seeds in {out_dir}')


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit('usage: extract_seeds.py REPOSITORY_ROOT OUT_DIR DICT')
    main(*sys.argv[1:])
