/*
 * Obstacles are stamped into a byte grid first, then plan() searches it and pathThrough() turns
 * the waypoints into closely spaced points with speeds. The search steps between the eight
 * neighbours of a cell and counts its cost in cells, not metres. Stamps take effect in call order:
 * clearDisc() after block() reopens cells, and block() after clearDisc() closes them again.
 */
#include "kits/autopilot/GridPlanner.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace kit {

bool Footprint::contains(Vec2 p, float grow) const {
  Vec2 d = p - center;
  Vec2 ay = rightOf(axis);
  return std::abs(glm::dot(d, axis)) <= halfSize.x + grow && std::abs(glm::dot(d, ay)) <= halfSize.y + grow;
}

GridPlanner::GridPlanner(Vec2 lo, Vec2 hi, float cell) : lo_(lo), cell_(std::max(cell, 0.05f)) {
  // A width of 10.2 m with 0.5 m cells gives ceil(20.4) = 21 columns, so the last one may reach
  // past hi. The lower bound of 1 keeps the grid from being empty.
  nx_ = std::clamp(static_cast<int>(std::ceil((hi.x - lo.x) / cell_)), 1, 4000);
  ny_ = std::clamp(static_cast<int>(std::ceil((hi.y - lo.y) / cell_)), 1, 4000);
  blocked_.assign(static_cast<size_t>(nx_) * ny_, 0);
}

// x and y are written even when p lies outside the grid; block() and markDisc() rely on that and
// clamp the range themselves. Floor, unlike truncation, puts a point just below lo in cell -1
// instead of 0.
bool GridPlanner::cellOf(Vec2 p, int& x, int& y) const {
  x = static_cast<int>(std::floor((p.x - lo_.x) / cell_));
  y = static_cast<int>(std::floor((p.y - lo_.y) / cell_));
  return x >= 0 && y >= 0 && x < nx_ && y < ny_;
}

Vec2 GridPlanner::centerOf(int x, int y) const { return lo_ + Vec2((x + 0.5f) * cell_, (y + 0.5f) * cell_); }

void GridPlanner::block(const Footprint& f, float grow) {
  float r = glm::length(f.halfSize) + grow + cell_;
  int x0, y0, x1, y1;
  cellOf(f.center - Vec2(r), x0, y0);
  cellOf(f.center + Vec2(r), x1, y1);
  // For an obstacle wholly off the grid the clamped range is empty (first above last), so the
  // loops mark nothing.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, nx_ - 1), y1 = std::min(y1, ny_ - 1);
  // The extra half cell also blocks a cell whose centre lies just outside the grown edge: with 0.5
  // m cells and grow 1, centres up to 1.25 m beyond a side count.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (f.contains(centerOf(x, y), grow + cell_ * 0.5f)) blocked_[index(x, y)] = 1;
}

void GridPlanner::blockDisc(Vec2 c, float r) { markDisc(c, r, 1); }

void GridPlanner::clearDisc(Vec2 c, float r) { markDisc(c, r, 0); }

void GridPlanner::markDisc(Vec2 c, float r, uint8_t value) {
  int x0, y0, x1, y1;
  cellOf(c - Vec2(r), x0, y0);
  cellOf(c + Vec2(r), x1, y1);
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, nx_ - 1), y1 = std::min(y1, ny_ - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (glm::distance(centerOf(x, y), c) <= r) blocked_[index(x, y)] = value;
}

bool GridPlanner::blocked(Vec2 p) const {
  int x, y;
  // Outside counts as blocked, so no line of sight can leave the grid.
  if (!cellOf(p, x, y)) return true;
  return blocked_[index(x, y)] != 0;
}

bool GridPlanner::lineFree(Vec2 a, Vec2 b) const {
  float d = glm::distance(a, b);
  // Samples lie at most half a cell apart, both ends included: 2 m over 0.5 m cells makes 8 steps
  // and 9 samples. The minimum of 1 avoids dividing by zero when a equals b.
  int n = std::max(1, static_cast<int>(std::ceil(d / (cell_ * 0.5f))));
  for (int i = 0; i <= n; ++i)
    if (blocked(a + (b - a) * (static_cast<float>(i) / n))) return false;
  return true;
}

// The first ring with a free cell decides, and the smallest squared distance within that ring
// wins. Returns -1 when the whole grid is blocked.
int GridPlanner::nearestFree(int x, int y) const {
  // Rings outwards.
  for (int r = 0; r < std::max(nx_, ny_); ++r) {
    int best = -1;
    float bestD = 1e30f;
    for (int yy = y - r; yy <= y + r; ++yy)
      for (int xx = x - r; xx <= x + r; ++xx) {
        // Skips the inside of the square, which the smaller rings have already looked at.
        if (std::max(std::abs(xx - x), std::abs(yy - y)) != r) continue;
        if (xx < 0 || yy < 0 || xx >= nx_ || yy >= ny_ || blocked_[index(xx, yy)]) continue;
        float d = static_cast<float>((xx - x) * (xx - x) + (yy - y) * (yy - y));
        if (d < bestD) bestD = d, best = index(xx, yy);
      }
    if (best >= 0) return best;
  }
  return -1;
}

std::vector<Vec2> GridPlanner::plan(Vec2 start, Vec2 goal) const {
  int sx, sy, gx, gy;
  Vec2 s = start, g = goal;
  auto clampIn = [&](Vec2& p) {
    p.x = std::clamp(p.x, lo_.x + cell_ * 0.5f, lo_.x + (nx_ - 0.5f) * cell_);
    p.y = std::clamp(p.y, lo_.y + cell_ * 0.5f, lo_.y + (ny_ - 0.5f) * cell_);
  };
  // Points off the grid are pulled to the outermost cell centres, so the index lookups below stay
  // in range.
  clampIn(s);
  clampIn(g);
  cellOf(s, sx, sy);
  cellOf(g, gx, gy);
  int si = blocked_[index(sx, sy)] ? nearestFree(sx, sy) : index(sx, sy);
  int gi = blocked_[index(gx, gy)] ? nearestFree(gx, gy) : index(gx, gy);
  if (si < 0 || gi < 0) return {};
  const int n = nx_ * ny_;
  std::vector<float> cost(n, 1e30f);
  std::vector<int> from(n, -1);
  using Item = std::pair<float, int>;
  // std::greater puts the lowest estimate on top; the default order would give the highest.
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  // Straight-line distance in cells, the same unit as dc, so it can be added to the cost so far.
  auto h = [&](int i) {
    float dx = static_cast<float>(i % nx_ - gi % nx_), dy = static_cast<float>(i / nx_ - gi / nx_);
    return std::sqrt(dx * dx + dy * dy);
  };
  cost[si] = 0;
  open.push({h(si), si});
  static const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  static const float dc[8] = {1, 1, 1, 1, 1.41421f, 1.41421f, 1.41421f, 1.41421f};
  bool reached = false;
  while (!open.empty()) {
    auto [f, i] = open.top();
    open.pop();
    if (i == gi) {
      reached = true;
      break;
    }
    // A cell is pushed again whenever a cheaper way to it turns up, and the older entry stays
    // queued. An entry pushed at cost 5 is skipped here once the cell costs 4.4; the small
    // tolerance absorbs rounding in f - h.
    if (f - h(i) > cost[i] + 1e-4f) continue;
    int x = i % nx_, y = i / nx_;
    for (int k = 0; k < 8; ++k) {
      int xx = x + dx[k], yy = y + dy[k];
      if (xx < 0 || yy < 0 || xx >= nx_ || yy >= ny_) continue;
      int j = index(xx, yy);
      if (blocked_[j]) continue;
      // No corner cutting past a blocked cell.
      if (k >= 4 && (blocked_[index(xx, y)] || blocked_[index(x, yy)])) continue;
      float c = cost[i] + dc[k];
      if (c < cost[j]) {
        cost[j] = c;
        from[j] = i;
        open.push({c + h(j), j});
      }
    }
  }
  if (!reached) return {};
  std::vector<Vec2> cells;
  // The links run from goal to start. The start's cost of 0 can't be undercut, so its link stays
  // -1 and ends the loop.
  for (int i = gi; i >= 0; i = from[i]) cells.push_back(centerOf(i % nx_, i / nx_));
  std::reverse(cells.begin(), cells.end());
  cells.front() = blocked(start) ? cells.front() : start;
  if (!blocked(goal)) cells.back() = goal;
  // Cut corners along lines of sight.
  std::vector<Vec2> out{cells.front()};
  size_t i = 0;
  while (i + 1 < cells.size()) {
    // Tries the farthest waypoint first and falls back towards i + 1, which is accepted without a
    // sight check, so the loop moves on each time.
    size_t j = cells.size() - 1;
    while (j > i + 1 && !lineFree(cells[i], cells[j])) --j;
    out.push_back(cells[j]);
    i = j;
  }
  return out;
}

Path pathThrough(const std::vector<Vec2>& waypoints, float speed, float cornerSpeed, float step) {
  Path p;
  if (waypoints.empty()) return p;
  p.add(waypoints.front(), speed);
  for (size_t i = 1; i < waypoints.size(); ++i) {
    // The last waypoint is no corner, so the final segment keeps full speed. On an earlier 8 m
    // segment with step 1, the last four points (3 m or less to go) get cornerSpeed.
    bool corner = i + 1 < waypoints.size();
    Vec2 a = waypoints[i - 1], b = waypoints[i];
    float d = glm::distance(a, b);
    int n = std::max(1, static_cast<int>(std::ceil(d / step)));
    for (int k = 1; k <= n; ++k) {
      Vec2 q = a + (b - a) * (static_cast<float>(k) / n);
      // Slow down over the last metres before a corner.
      float toCorner = d * (1.0f - static_cast<float>(k) / n);
      p.add(q, corner && toCorner < 4.0f ? cornerSpeed : speed);
    }
  }
  return p;
}

}  // namespace kit
