// The help texts of the matrix calculator and the linear-system window.
#include "ui/help_window.h"

namespace kvtf {

// The rich text is returned from a raw string literal. Its line breaks act as spaces in HTML, and
// the arrows are written as -&gt; and &lt;-&gt; so they are not read as tags. The text describes
// the input format and the buttons of the matrix calculator, whose captions match those placed in
// MatrixCalculatorDialog.
QString matrix_calculator_help() {
  return QStringLiteral(R"(
<h3>Matrix calculations</h3>
<p>Type up to three matrices A, B and C, one row per line. Numbers are separated by
blanks, <tt>;</tt> or <tt>=</tt>; a comma may stand for the decimal point
(<tt>1,5</tt> is 1.5). Blank lines are skipped, and every row must have as many numbers
as the line before it. Reading a line stops at the first piece that is not a number:
<tt>1 2 x 3</tt> is the row 1, 2.</p>
<p>Results are written with up to 15 significant digits, each element followed by
<tt> ; </tt>, so that they can be read again.</p>
<h4>Two matrices</h4>
<ul>
<li><b>A+B-&gt;C</b>, <b>A-B-&gt;C</b>: sum and difference of matrices of one shape.</li>
<li><b>A+const*B-&gt;C</b>: A plus the constant times B.</li>
<li><b>A*B-&gt;C</b>: the product; A needs as many columns as B has rows.</li>
<li><b>LU(A)-&gt;B,C</b>: the Crout decomposition of a square A: L (with the pivots on its
diagonal) into B, U (with ones on its diagonal) into C. When a pivot is zero, rows are
exchanged and a message says which: L*U is then A with those rows exchanged.</li>
<li><b>LSE</b>: solves A*x = b for a square A, b being the first number of each row of B;
x goes into C, one value per line.</li>
</ul>
<h4>The selected matrix (Matrix A, B or C)</h4>
<ul>
<li><b>Inverse</b>, <b>Transpose</b>, <b>* Const</b> (times the constant) and
<b>^ Const</b> (the power of a whole constant; 0 gives the identity, a negative power the
power of the inverse) replace the selected matrix.</li>
<li><b>Determinant</b> and <b>Trace</b> show their value beside the button.</li>
</ul>
<h4>Texts</h4>
<p><b>A&lt;-&gt;B</b>, <b>A&lt;-&gt;C</b>, <b>B&lt;-&gt;C</b> exchange two texts as they are;
<b>Copy C</b> copies C to the clipboard.</p>
<p>A text that holds no matrix, shapes that do not fit, a constant that is not a number,
a singular matrix or a result out of range is reported, and nothing is changed.</p>
)");
}

// The text is HTML held in a raw literal. Only inside the <pre> block do line breaks survive,
// which keeps the two example equations "2 3 = 5" and "1 -1 = 0" on separate lines as they would
// be typed into the matrix box. The names Solve, GAUSS, JORDAN, Paste A, Roots->Xs and Roots->Ys
// refer to the linear-system dialog's controls.
QString linear_system_help() {
  return QStringLiteral(R"(
<h3>Systems of linear equations A*X = B</h3>
<p>Type the expanded matrix [A | B], one equation per line, starting on the first line: the
coefficients of the unknowns, then the right-hand side. Numbers are separated by blanks,
<tt>;</tt> or <tt>=</tt>, and a comma may stand for the decimal point. The system
2x + 3y = 5, x - y = 0 is</p>
<pre>2 3 = 5
1 -1 = 0</pre>
<p>Every line must have as many numbers as the line before it, and a system of n
equations needs n + 1 numbers per line; blank lines may follow the last equation.</p>
<p><b>Solve</b> writes the roots x1, x2, ... one per line and the determinant of A.
<b>GAUSS</b> solves by Gauss elimination with back substitution, <b>JORDAN</b> by
Gauss-Jordan elimination; both choose the largest pivot of each column. A singular matrix
is reported and gives no roots.</p>
<p><b>Paste A</b> inserts the clipboard's text at the cursor.</p>
<p>With <b>Roots-&gt;Xs</b> or <b>Roots-&gt;Ys</b> checked, closing the window copies the
roots of the last solve into the calculator's list Xs or Ys (at most 1000), also the roots
of a solve in an earlier opening of the window.</p>
)");
}

}  // namespace kvtf
