// The digit network: 576 inputs, 96 rectified hidden units, 10 classes.
// Sums run in index order from the bias, in single precision, so every
// machine gets the same classes.
#include <cmath>

#include "ocr_internal.h"

int classify_digit(const float input[576], float* prob) {
    float hid[96];
    for (int j = 0; j < 96; ++j) hid[j] = kOcrB1[j];
    for (int i = 0; i < 576; ++i) {
        const float x = input[i];
        // A zero input adds nothing (only the sign of a zero sum could change,
        // which the rectifier erases).
        if (x == 0.0f) continue;
        const float* wr = kOcrW1[i];
        for (int j = 0; j < 96; ++j) hid[j] += x * wr[j];
    }
    for (int j = 0; j < 96; ++j) hid[j] = hid[j] > 0.0f ? hid[j] : 0.0f;
    float o[10];
    for (int k = 0; k < 10; ++k) o[k] = kOcrB2[k];
    for (int j = 0; j < 96; ++j) {
        const float hj = hid[j];
        for (int k = 0; k < 10; ++k) o[k] += hj * kOcrW2[j][k];
    }
    float m = o[0];
    for (int k = 1; k < 10; ++k) m = o[k] > m ? o[k] : m;
    float e[10], sum = 0;
    for (int k = 0; k < 10; ++k) {
        e[k] = std::exp(o[k] - m);
        sum += e[k];
    }
    int best = 0;
    for (int k = 1; k < 10; ++k)
        if (e[k] / sum > e[best] / sum) best = k;
    if (prob) *prob = e[best] / sum;
    return best;
}
