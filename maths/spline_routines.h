#pragma once
// Table routines over arrays of doubles: piecewise-linear interpolation and the monotone
// piecewise cubic Hermite interpolant (Fritsch-Butland derivatives with Brodlie's weighting and
// three-point shape-preserving ends, after the SLATEC routines PCHIM, PCHFE and CHFEV).
//
// Errors are reported on standard output as "\n", the routine's title line and a reason line;
// the routine then returns without touching its outputs. Nothing throws and nothing keeps state,
// so the routines may run on several threads at once over separate arrays.

namespace math {

// Piecewise-linear interpolation in the table (xs[i], ys[i]) of n points, xs increasing.
// The segment is (j - 1, j) for the first j in [1, n - 2] with t < xs[j], else the last one,
// so t below xs[1] uses the first segment and t beyond the last point extends the last one.
// A segment of zero width gives its right-hand y and slope 0. A one-point table gives its y and
// slope 0; an empty table writes nothing.
void spline_linear_val(int n, const double* xs, const double* ys, double t, double* value, double* slope);

// Shape-preserving derivative d[i] at each of the n points (x[i], f[i]), x strictly increasing.
void spline_pchip_set(int n, const double* x, const double* f, double* d);

// Evaluates the interpolant with data (x, f, d) at the ne points xe into fe. Points outside
// [x[0], x[n - 1]] take the cubic of the first or last interval, extended. Increasing xe cost
// n + ne; points out of order are handled by stepping back to their interval.
void spline_pchip_val(int n, const double* x, const double* f, const double* d, int ne, const double* xe, double* fe);

// Evaluates at the ne points xe the cubic with values f1, f2 and derivatives d1, d2 at x1, x2.
// next[0] and next[1] receive how many points lie left and right of the interval.
// Returns 0, -1 when ne < 1, -2 when the interval has zero length.
int chfev(double x1, double x2, double f1, double f2, double d1, double d2, int ne, const double* xe, double* fe,
          int* next);

}  // namespace math
