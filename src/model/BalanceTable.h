// A table of doubles [HRU][connection column] held in one block, row after
// row, so that the solver books a whole HRU through one row pointer.
// table[k][n] reads and writes entry (k, n); size() is the number of rows.
#pragma once

#include <cstddef>
#include <vector>

class BalanceTable {
 public:
  // Every entry 0; std::bad_alloc when the block cannot be had.
  void assign(size_t rows, size_t columns) {
    _cells.assign(rows * columns, 0.0);
    _rows = rows;
    _columns = columns;
  }
  void clear() {
    _cells.clear();
    _cells.shrink_to_fit();
    _rows = _columns = 0;
  }

  double *operator[](size_t k) { return _cells.data() + k * _columns; }
  const double *operator[](size_t k) const { return _cells.data() + k * _columns; }

  size_t size() const { return _rows; }
  size_t columns() const { return _columns; }
  bool empty() const { return _rows == 0; }

 private:
  std::vector<double> _cells;
  size_t _rows = 0;
  size_t _columns = 0;
};
