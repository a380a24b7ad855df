#pragma once

// The terms of a softmax over n values: out[i] = exp(in[i] - m), where m is the largest of the
// values and of floor, and their sum as the return value. in and out may be the same buffer. Each
// decoder brings its own exponential, and the sum is taken in index order, so a decoder's
// normalisation comes out as it did when it wrote these loops itself.
template <class Exp>
float softmax_terms(const float* in, float* out, int n, float floor, Exp exp) {
  float m = floor;
  for (int i = 0; i < n; ++i) {
    if (in[i] > m) m = in[i];
  }
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    out[i] = exp(in[i] - m);
    sum += out[i];
  }
  return sum;
}
