#pragma once

#include <utility>

// A view of rows x cols values laid out row-major; element (r, c) is data[r * cols + c].
// Views over network layers never own their memory (the inference library keeps it). An owning
// view frees its array on destruction; copies of it are non-owning so the array is freed once.
template <typename T>
struct Tensor2D {
  T* data;
  bool owns;
  int rows;
  int cols;

  Tensor2D(T* data_ = nullptr, bool owns_ = false, int rows_ = 0, int cols_ = 0)
      : data(data_), owns(owns_), rows(rows_), cols(cols_) {}

  Tensor2D(const Tensor2D& other) : data(other.data), owns(false), rows(other.rows), cols(other.cols) {}

  Tensor2D(Tensor2D&& other) noexcept : data(other.data), owns(other.owns), rows(other.rows), cols(other.cols) {
    other.owns = false;
  }

  Tensor2D& operator=(const Tensor2D& other) {
    if (this != &other) {
      release();
      data = other.data;
      owns = false;
      rows = other.rows;
      cols = other.cols;
    }
    return *this;
  }

  Tensor2D& operator=(Tensor2D&& other) noexcept {
    if (this != &other) {
      release();
      data = other.data;
      owns = other.owns;
      rows = other.rows;
      cols = other.cols;
      other.owns = false;
    }
    return *this;
  }

  ~Tensor2D() { release(); }

  T& at(int r, int c) const { return data[r * cols + c]; }
  T* row(int r) const { return data + r * cols; }

 private:
  void release() {
    if (owns) delete[] data;
    owns = false;
  }
};
