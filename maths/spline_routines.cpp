/*
 * Evaluates curves given as plain tables, either as straight segments or as a piecewise cubic. The
 * cubic takes two calls: spline_pchip_set turns the points into one derivative each, and
 * spline_pchip_val needs that array together with the same x and f. The evaluation cuts its inputs
 * into runs that share an interval and passes each run to chfev, whose count of points left of the
 * interval tells the walk when to step back.
 */
#include "maths/spline_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace math {

namespace {

void report(const char* title, const char* reason) {
    std::fputs("\n", stdout);
    std::fputs(title, stdout);
    std::fputs(reason, stdout);
}

constexpr const char* kPchipSetTitle = "SPLINE_PCHIP_SET - Fatal error!\n";
constexpr const char* kPchipValTitle = "SPLINE_PCHIP_VAL - Fatal error!\n";
constexpr const char* kChfevTitle = "CHFEV - Fatal error!\n";

// 1 when a and b are non-zero with the same sign, -1 with opposite signs, 0 when either is 0.
double sign_product(double a, double b) {
    // Signs are compared rather than multiplied: for 1e-200 and 1e-200 the product would underflow
    // to 0 and pass for a flat interval.
    if (a == 0.0 || b == 0.0) return 0.0;
    return (a < 0.0) == (b < 0.0) ? 1.0 : -1.0;
}

// True when some x[i - 1] >= x[i]; a comparison with a NaN does not count.
bool not_strictly_increasing(int n, const double* x) {
    for (int i = 1; i < n; ++i)
        if (x[i - 1] >= x[i]) return true;
    return false;
}

}  // namespace

void spline_linear_val(int n, const double* xs, const double* ys, double t, double* value, double* slope) {
    if (n < 1) return;
    if (n == 1) {
        *value = ys[0];
        *slope = 0.0;
        return;
    }
    // A t on an inner breakpoint belongs to the segment on its right: with xs = 0, 1, 2, 3 and t =
    // 1 the test against xs[1] fails, the one against xs[2] holds, and r = 2.
    int r = n - 1;
    for (int j = 1; j <= n - 2; ++j) {
        if (t < xs[j]) {
            r = j;
            break;
        }
    }
    const int l = r - 1;
    // In an ascending table only the first or last pair can arrive here with zero width, since an
    // inner segment needs xs[l] <= t < xs[r].
    if (xs[r] == xs[l]) {
        *value = ys[r];
        *slope = 0.0;
        return;
    }
    *slope = (ys[r] - ys[l]) / (xs[r] - xs[l]);
    *value = (t - xs[l]) * *slope + ys[l];
}

void spline_pchip_set(int n, const double* x, const double* f, double* d) {
    if (n < 2) {
        report(kPchipSetTitle, "  Number of data points less than 2.\n");
        return;
    }
    if (not_strictly_increasing(n, x)) {
        report(kPchipSetTitle, "  X array not strictly increasing.\n");
        return;
    }

    double h1 = x[1] - x[0];
    double del1 = (f[1] - f[0]) / h1;
    if (n == 2) {
        // With both derivatives equal to the secant, chfev's c2 and c3 vanish and the curve is a
        // straight line.
        d[0] = del1;
        d[1] = del1;
        return;
    }

    double h2 = x[2] - x[1];
    double del2 = (f[2] - f[1]) / h2;
    double hsum = h1 + h2;

    // Three-point end formula, kept shape-preserving.
    d[0] = ((h1 + hsum) / hsum) * del1 - (h1 / hsum) * del2;
    // For h1 = h2 = 1, del1 = 1 and del2 = 4 the formula gives 1.5 - 2 = -0.5, against the first
    // secant, so the end is made flat.
    if (sign_product(d[0], del1) <= 0.0) {
        d[0] = 0.0;
    } else if (sign_product(del1, del2) < 0.0 && std::fabs(d[0]) > std::fabs(3.0 * del1)) {
        // For h1 = h2 = 1, del1 = 1 and del2 = -5 the formula gives 1.5 + 2.5 = 4, which is cut to
        // 3.
        d[0] = 3.0 * del1;
    }

    // Interior points: Brodlie's weighted harmonic mean where the data are monotone, else 0.
    for (int i = 1; i <= n - 2; ++i) {
        // The first pass reuses the widths and secants of the end formula; later ones shift them
        // by one interval. After the loop they describe the last two intervals, as the closing end
        // formula needs.
        if (i >= 2) {
            h1 = h2;
            h2 = x[i + 1] - x[i];
            hsum = h1 + h2;
            del1 = del2;
            del2 = (f[i + 1] - f[i]) / h2;
        }
        d[i] = 0.0;
        if (sign_product(del1, del2) > 0.0) {
            const double w1 = (hsum + h1) / (3.0 * hsum);
            const double w2 = (hsum + h2) / (3.0 * hsum);
            // The weights add up to 1, and dividing by dmax keeps the ratios within 1. Equal
            // widths with secants 1 and 3 give 1 / (0.5 / 3 + 0.5) = 1.5, the harmonic mean.
            const double dmax = std::max(std::fabs(del1), std::fabs(del2));
            const double dmin = std::min(std::fabs(del1), std::fabs(del2));
            d[i] = dmin / (w1 * del1 / dmax + w2 * del2 / dmax);
        }
    }

    d[n - 1] = -(h2 / hsum) * del1 + ((h2 + hsum) / hsum) * del2;
    if (sign_product(d[n - 1], del2) <= 0.0) {
        d[n - 1] = 0.0;
    } else if (sign_product(del1, del2) < 0.0 && std::fabs(d[n - 1]) > std::fabs(3.0 * del2)) {
        d[n - 1] = 3.0 * del2;
    }
}

int chfev(double x1, double x2, double f1, double f2, double d1, double d2, int ne, const double* xe, double* fe,
          int* next) {
    if (ne < 1) {
        report(kChfevTitle, "  Number of evaluation points is less than 1.\n");
        std::printf("  NE = %d\n", ne);
        return -1;
    }
    const double h = x2 - x1;
    if (h == 0.0) {
        report(kChfevTitle, "  The interval [X1,X2] is of zero length.\n");
        return -2;
    }

    next[0] = 0;
    next[1] = 0;
    // One bound is 0 and the other h, so the counts also hold for x2 < x1. A point exactly on an
    // end is counted on neither side.
    const double xmin = std::min(0.0, h);
    const double xmax = std::max(0.0, h);

    const double delta = (f2 - f1) / h;
    const double del1 = (d1 - delta) / h;
    const double del2 = (d2 - delta) / h;
    const double c2 = -(2.0 * del1 + del2);
    const double c3 = (del1 + del2) / h;

    for (int k = 0; k < ne; ++k) {
        const double t = xe[k] - x1;
        fe[k] = ((t * c3 + c2) * t + d1) * t + f1;
        if (t < xmin) ++next[0];
        if (t > xmax) ++next[1];
    }
    return 0;
}

void spline_pchip_val(int n, const double* x, const double* f, const double* d, int ne, const double* xe, double* fe) {
    if (n < 2) {
        report(kPchipValTitle, "  Number of data points less than 2.\n");
        return;
    }
    if (not_strictly_increasing(n, x)) {
        report(kPchipValTitle, "  X array not strictly increasing.\n");
        return;
    }
    if (ne < 1) {
        report(kPchipValTitle, "  Number of evaluation points less than 1.\n");
        return;
    }

    // Walk the intervals (x[k], x[k + 1]); j0 is the first evaluation point not yet done.
    int j0 = 0;
    int k = 0;
    while (j0 < ne && k <= n - 2) {
        const bool last_interval = k == n - 2;
        int j = ne;
        if (!last_interval) {
            for (int jj = j0; jj < ne; ++jj) {
                // A point equal to x[k + 1] is left to the next interval, while the last interval
                // takes whatever remains.
                if (xe[jj] >= x[k + 1]) {
                    j = jj;
                    break;
                }
            }
        }

        if (j > j0) {
            int next[2];
            if (chfev(x[k], x[k + 1], f[k], f[k + 1], d[k], d[k + 1], j - j0, xe + j0, fe + j0, next) < 0) {
                report(kPchipValTitle, "  Error return from CHFEV.\n");
                return;
            }
            // Points right of the interval are only expected on the last one (extrapolation).
            if (next[1] != 0 && !last_interval) {
                report(kPchipValTitle, "  IR < N.\n");
                return;
            }
            // Points left of the interval are extrapolation on the first one; elsewhere the
            // evaluation points are out of order: step back to the interval of the first of them.
            if (next[0] != 0 && k > 0) {
                int first_left = -1;
                for (int i = j0; i < j; ++i) {
                    if (xe[i] < x[k]) {
                        first_left = i;
                        break;
                    }
                }
                if (first_left < 0) {
                    report(kPchipValTitle, "  Could not bracket the data point.\n");
                    return;
                }
                int right = 0;
                while (right < k && !(xe[first_left] < x[right])) ++right;
                // With x = 0, 1, 2, 3 and xe = 2.5, 0.5 both points are first evaluated on the
                // last interval; 0.5 lies left of 2, so the walk resumes at j0 = 1, k = 0 and
                // overwrites that value. For k > 0 the point at j0 is never left of x[k], so each
                // step back completes at least one point and the loop ends.
                j0 = first_left;
                k = std::max(0, right - 1);
                continue;
            }
        }
        j0 = j;
        ++k;
    }
}

}  // namespace math
