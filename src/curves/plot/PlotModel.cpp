#include "curves/plot/PlotModel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace tarn::plot {

std::size_t PlotModel::addCurve(Curve curve) {
  curves_.push_back(std::move(curve));
  return curves_.size() - 1;
}

void PlotModel::setPoints(std::size_t i, std::vector<Point> points) {
  Curve& c = curves_.at(i);
  c.points.assign(points.begin(), points.end());
  if (c.capacity > 0)
    while (c.points.size() > c.capacity) c.points.pop_front();
}

void PlotModel::append(std::size_t i, Point p) {
  Curve& c = curves_.at(i);
  if (c.capacity > 0 && c.points.size() >= c.capacity) c.points.pop_front();
  c.points.push_back(p);
}

void PlotModel::setCapacity(std::size_t capacity) {
  for (Curve& c : curves_) {
    c.capacity = capacity;
    if (capacity > 0)
      while (c.points.size() > capacity) c.points.pop_front();
  }
}

bool PlotModel::setRange(AxisId id, double min, double max) {
  if (!readable(id, min, max)) return false;
  Axis& a = axis(id);
  a.min_ = min;
  a.max_ = max;
  return true;
}

bool PlotModel::rescale(AxisId id) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const Curve& c : curves_) {
    if (!c.visible) continue;
    if (id != AxisId::X && c.axis != id) continue;
    for (const Point& p : c.points) {
      if (IsGap(p.y) || !std::isfinite(p.x)) continue;
      double v = id == AxisId::X ? p.x : p.y;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
  if (lo == hi) {
    // One unit either side: a degree, a cubic metre, an hour.
    const double unit = axis(id).format == LabelFormat::HourMinute ? 1.0 / 24 : 1.0;
    lo -= unit;
    hi += unit;
  }
  // Too narrow for the tick rule: widened around its middle until it is not.
  const double middle = lo / 2 + hi / 2;
  double half = std::max(hi / 2 - lo / 2, MinimumSpan(lo, hi) / 2);
  constexpr int kWidenings = 200;  // doubling the span; far more than a double needs
  for (int i = 0; i < kWidenings && !readable(id, lo, hi); ++i, half *= 2) {
    lo = std::min(lo, middle - half);
    hi = std::max(hi, middle + half);
  }
  return setRange(id, lo, hi);
}

double MinimumSpan(double lo, double hi) {
  // Doubles hold some 15 significant digits: a step of a billionth of the
  // values leaves them plenty.
  constexpr double kRelativeStep = 1e-9;
  const double magnitude = std::max({std::abs(lo), std::abs(hi), 1.0});
  return kTicksWanted * std::max(std::pow(10.0, -kMaxStepDecimals), magnitude * kRelativeStep);
}

bool SpanReadable(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
  return std::abs(hi - lo) >= MinimumSpan(lo, hi);
}

double LabelLimit(LabelFormat format) {
  return format == LabelFormat::HourMinute ? kHourMinuteLimitDays : kNumericLimit;
}

bool Labelable(LabelFormat format, double v) { return std::isfinite(v) && std::abs(v) <= LabelLimit(format); }

double NiceStep(double span, int wanted) {
  if (!(span > 0) || !std::isfinite(span) || wanted < 1) return 1;
  double raw = span / wanted;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double f = raw / power;
  double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
  return nice * power;
}

double NiceTimeStep(double spanDays, int wanted) {
  // Candidate steps in minutes, then whole days beyond.
  static constexpr double kMinutes[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 720, 1440};
  if (!(spanDays > 0) || !std::isfinite(spanDays) || wanted < 1) return 1.0 / 24;
  double rawMinutes = spanDays * 1440 / wanted;
  for (double m : kMinutes)
    if (m >= rawMinutes) return m / 1440;
  return NiceStep(spanDays, wanted);
}

double LadderStep(const std::vector<double>& ladder, double span, double fit) {
  if (ladder.empty()) return 1;
  for (double step : ladder)
    if (!(fit > 0) || span / step <= fit) return step;
  return ladder.back();
}

namespace {

// The tick step, ticks and tick labels of an axis as it stands: the same for
// the axis drawn and for a range the tick rule weighs.
double StepOf(const Axis& a) {
  const double lo = std::min(a.min(), a.max()), hi = std::max(a.min(), a.max());
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= lo) return a.tickStep > 0 ? a.tickStep : 1;
  const double span = hi - lo;
  double step = a.tickStep > 0                        ? a.tickStep
                : !a.stepLadder.empty()               ? LadderStep(a.stepLadder, span, a.labelsThatFit)
                : a.format == LabelFormat::HourMinute ? NiceTimeStep(span, kTicksWanted)
                                                      : NiceStep(span, kTicksWanted);
  // A ladder step that would leave fewer than two labels on the range (a
  // window made narrow over a zoomed axis) gives way to a finer one.
  auto multiples = [&](double s) { return std::floor(hi / s + 1e-9) - std::ceil(lo / s - 1e-9) + 1; };
  if (a.tickStep <= 0 && !a.stepLadder.empty())
    for (auto it = a.stepLadder.rbegin(); it != a.stepLadder.rend() && multiples(step) < 2; ++it)
      if (*it < step) step = *it;
  // A step far too small for the range would give millions of ticks.
  if (span / step > 2000) step = NiceStep(span, kTicksWanted);
  // "h:nn" labels show whole minutes: a finer step would repeat them.
  if (a.format == LabelFormat::HourMinute) step = std::max(step, 1.0 / 1440);
  return step;
}

std::vector<double> TicksOf(const Axis& a) {
  std::vector<double> out;
  double lo = std::min(a.min(), a.max()), hi = std::max(a.min(), a.max());
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= lo) return out;
  const double step = StepOf(a);
  const double first = std::ceil(lo / step - 1e-9);
  // Each tick from its own multiple: a running sum would drift.
  for (double n = first;; ++n) {
    const double v = n * step;
    if (v > hi + step * 1e-9) break;
    out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    if (out.size() > 4000) break;
  }
  return out;
}

std::string TickLabelOf(const Axis& a, double v, char separator) {
  if (a.format == LabelFormat::HourMinute) return HourMinuteText(v);
  return DecimalText(v, std::max(a.decimals, StepDecimals(StepOf(a))), separator);
}

}  // namespace

bool PlotModel::readable(AxisId id, double min, double max) const {
  // Checked before any step or label is worked out from the values.
  const LabelFormat format = axis(id).format;
  if (!Labelable(format, min) || !Labelable(format, max)) return false;
  if (!(min < max) || !SpanReadable(min, max)) return false;
  Axis candidate = axis(id);
  candidate.min_ = min;
  candidate.max_ = max;
  const std::vector<double> ticks = TicksOf(candidate);
  if (ticks.size() < 2) return false;
  std::vector<std::string> labels;
  labels.reserve(ticks.size());
  for (double v : ticks) labels.push_back(TickLabelOf(candidate, v, '.'));
  std::sort(labels.begin(), labels.end());
  return std::adjacent_find(labels.begin(), labels.end()) == labels.end();
}

double PlotModel::tickStepOf(AxisId id) const { return StepOf(axis(id)); }

std::vector<double> PlotModel::ticks(AxisId id) const { return TicksOf(axis(id)); }

std::string DecimalText(double v, int decimals, char separator) {
  if (!Labelable(LabelFormat::Numeric, v)) return {};
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 10));
  if (r.ec != std::errc()) return {};
  std::string s(buf, r.ptr);
  if (s.rfind("-", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (separator != '.') std::replace(s.begin(), s.end(), '.', separator);
  return s;
}

int StepDecimals(double step) {
  step = std::abs(step);
  if (!std::isfinite(step) || step == 0) return 0;
  double scaled = step;
  for (int d = 0; d < 10; ++d, scaled *= 10)
    if (std::abs(scaled - std::round(scaled)) <= 1e-9 * scaled) return d;
  return 10;
}

std::string HourMinuteText(double days) {
  // Before the conversion: a count of minutes beyond a 64-bit integer is undefined.
  if (!Labelable(LabelFormat::HourMinute, days)) return {};
  long long minutes = std::llround(days * 1440);
  bool negative = minutes < 0;
  if (negative) minutes = -minutes;
  std::string mm = std::to_string(minutes % 60);
  if (mm.size() < 2) mm.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(minutes / 60) + ":" + mm;
}

std::string PlotModel::label(AxisId id, double v) const {
  const Axis& a = axis(id);
  return a.format == LabelFormat::HourMinute ? HourMinuteText(v) : DecimalText(v, a.decimals);
}

std::string PlotModel::tickLabel(AxisId id, double v, char separator) const {
  return TickLabelOf(axis(id), v, separator);
}

}  // namespace tarn::plot
