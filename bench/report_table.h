// The one table bench/run prints: every figure with what it is measured against and its goal.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::bench {

struct Goal {
  enum class Kind { None, AtMostRatio, BelowRatio, AtMost } kind = Kind::None;
  double limit = 0;

  static Goal none() { return {}; }
  static Goal atMostRatio(double limit) { return {Kind::AtMostRatio, limit}; }
  static Goal belowRatio(double limit) { return {Kind::BelowRatio, limit}; }
  static Goal atMost(double limit) { return {Kind::AtMost, limit}; }
};

struct Figure {
  std::string name;
  double measured = 0;
  std::string unit;
  std::optional<double> reference;  // the bound, peer or baseline the ratio is taken against
  std::string referenceName;
  Goal goal;
  std::string note;  // why a figure could not be taken
};

class ReportTable {
 public:
  // Rows keep the order in which their names were first set.
  void set(Figure figure);
  void print(std::FILE* out) const;
  bool allGoalsMet() const;

 private:
  std::vector<Figure> figures_;
};

ReportTable& reportTable();

}  // namespace tarvelo::bench
