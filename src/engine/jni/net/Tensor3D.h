#pragma once

// A non-owning view of d1 x d2 x d3 values (the outermost size of a layer being 1): row i, for
// 0 <= i < d2, starts at data + i * d3 and holds d3 values.
template <typename T>
struct Tensor3D {
  T* data;
  int d1;
  int d2;
  int d3;

  T* row(int i) const { return data + i * d3; }
};
