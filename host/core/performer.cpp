/*
 * Draws a walking figure on the CPU into premultiplied RGBA8. Pose turns time and aspect into a
 * list of capsules in painting order. RenderPerformer then rasterises them over the figure's
 * bounding box only, compositing each capsule over the earlier ones with a soft edge. Positions
 * are in frame heights with y up, so the x extent grows with aspect while y spans 0..1. The result
 * depends only on seconds, width and height.
 */
#include "host/core/performer.h"

#include <algorithm>
#include <cmath>

namespace vyr::host {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec2 {
  double x, y;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

struct Colour {
  double r, g, b;
};

constexpr Colour kSkin{0.86, 0.66, 0.52};
constexpr Colour kShirt{0.22, 0.48, 0.84};
constexpr Colour kTrousers{0.30, 0.28, 0.36};

// A capsule from a to b (a circle when a == b); `depth` dims limbs on the far side.
struct Part {
  Vec2 a, b;
  double radius;
  Colour colour;
  // Multiplies the lighting, so the far limbs at 0.62 render darker; a foot uses 0.8 of its leg's
  // value.
  double depth;
};

// Limb direction for an angle measured from straight down, positive towards the walk.
Vec2 Limb(double angle, double facing) { return {std::sin(angle) * facing, -std::cos(angle)}; }

// Distance from p to the segment's axis.
double AxisDistance(const Part& part, Vec2 p) {
  const Vec2 ab = part.b - part.a;
  const double lengthSquared = Dot(ab, ab);
  // Projects p onto the segment and clamps to its ends, so points past an end measure to that
  // endpoint; a zero-length segment measures to a.
  const double t = lengthSquared > 0.0 ? std::clamp(Dot(p - part.a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
  const Vec2 closest = part.a + ab * t;
  return std::hypot(p.x - closest.x, p.y - closest.y);
}

// Parts in painting order (far side first). Units: frame heights, y up, x from the left.
std::vector<Part> Pose(double seconds, double aspect) {
  // One cycle per kPerformerLoopSeconds: sin(walk) moves the centre out and back, and the sign of
  // cos(walk), the direction of that motion, turns the figure at each end.
  const double walk = 2.0 * kPi * seconds / kPerformerLoopSeconds;
  // For example, aspect 1.78 gives travel 0.89 - 0.32 = 0.57, and a square frame gives 0.18;
  // aspects at or below 0.64 keep the figure at the centre.
  const double travel = std::max(0.0, aspect * 0.5 - 0.32);  // limbs stay inside the frame
  const double centreX = aspect * 0.5 + travel * std::sin(walk);
  const double facing = std::cos(walk) >= 0.0 ? 1.0 : -1.0;
  // 0.9 stride cycles per second, independent of the loop length.
  const double step = 2.0 * kPi * 0.9 * seconds;  // strides per second

  // The hip bobs by up to 0.012, twice per stride cycle, because |cos| repeats every half period.
  const double hipY = 0.48 + 0.012 * std::fabs(std::cos(step));
  const Vec2 hip{centreX, hipY};
  const double lean = 0.06 * facing;
  const Vec2 neck = hip + Vec2{lean, 0.25};
  const Vec2 shoulder = neck + Vec2{0.0, -0.025};
  const Vec2 head = neck + Vec2{0.02 * facing, 0.075};

  std::vector<Part> parts;
  auto addLeg = [&](double phase, double depth) {
    const double thigh = 0.45 * std::sin(phase);
    // The shin folds back from the thigh only while cos(phase) is positive, by up to 0.55 radians.
    const double knee = thigh - 0.55 * std::max(0.0, std::sin(phase + kPi / 2.0));
    const Vec2 kneeAt = hip + Limb(thigh, facing) * 0.2;
    const Vec2 ankle = kneeAt + Limb(knee, facing) * 0.2;
    parts.push_back({hip, kneeAt, 0.042, kTrousers, depth});
    parts.push_back({kneeAt, ankle, 0.032, kTrousers, depth});
    parts.push_back({ankle, ankle + Vec2{0.04 * facing, -0.01}, 0.018, kTrousers, depth * 0.8});
  };
  auto addArm = [&](double phase, double depth) {
    const double upper = -0.5 * std::sin(phase);
    // The forearm stays bent forward of the upper arm by at least 0.35 radians, and by up to 0.6
    // on the back swing.
    const double fore = upper + 0.35 + 0.25 * std::max(0.0, -std::sin(phase));
    const Vec2 elbow = shoulder + Limb(upper, facing) * 0.14;
    const Vec2 wrist = elbow + Limb(fore, facing) * 0.13;
    parts.push_back({shoulder, elbow, 0.029, kShirt, depth});
    parts.push_back({elbow, wrist, 0.024, kSkin, depth});
    parts.push_back({wrist, wrist, 0.022, kSkin, depth});
  };
  // The far arm and leg run half a cycle behind the near ones and are painted first; then come the
  // torso, neck and head, and finally the near leg and arm on top.
  addArm(step + kPi, 0.62);
  addLeg(step + kPi, 0.62);
  parts.push_back({hip + Vec2{0.0, 0.03}, shoulder + Vec2{0.0, -0.02}, 0.062, kShirt, 1.0});
  parts.push_back({neck, neck + Vec2{0.0, 0.03}, 0.024, kSkin, 1.0});
  parts.push_back({head, head, 0.062, kSkin, 1.0});
  addLeg(step, 1.0);
  addArm(step, 1.0);
  return parts;
}

}  // namespace

void RenderPerformer(double seconds, int width, int height, std::vector<uint8_t>* rgba) {
  // Zero-fills every byte, so everything outside the box starts transparent; negative sizes give
  // an empty buffer.
  rgba->assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
  if (width < 1 || height < 1) return;
  const double aspect = static_cast<double>(width) / height;
  const double pixel = 1.0 / height;
  // At height 1080, 1.5 / 1080 is about 0.0014, so 0.004 wins, about 4.3 pixels; at height 200,
  // 0.0075 wins.
  const double edge = std::max(1.5 * pixel, 0.004);  // soft edge, a few pixels on small frames
  const std::vector<Part> parts = Pose(seconds, aspect);

  // Only the figure's bounding box needs work; the rest stays transparent.
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const Part& part : parts) {
    // Coverage already reaches 0 at half an edge outside the radius, so two edges leave room for
    // rounding.
    const double reach = part.radius + 2.0 * edge;
    minX = std::min({minX, part.a.x - reach, part.b.x - reach});
    maxX = std::max({maxX, part.a.x + reach, part.b.x + reach});
    minY = std::min({minY, part.a.y - reach, part.b.y - reach});
    maxY = std::max({maxY, part.a.y + reach, part.b.y + reach});
  }
  const int columnBegin = std::max(0, static_cast<int>(std::floor(minX * height)));
  const int columnEnd = std::min(width, static_cast<int>(std::ceil(maxX * height)) + 1);
  // Rows are flipped because y runs up while rows run down; the extra row at each end absorbs
  // floor and ceil rounding.
  const int rowBegin = std::max(0, height - static_cast<int>(std::ceil(maxY * height)) - 1);
  const int rowEnd = std::min(height, height - static_cast<int>(std::floor(minY * height)) + 1);

  const double topY = maxY, bottomY = minY;
  for (int row = rowBegin; row < rowEnd; ++row) {
    // Samples the pixel centre: row 0 of height 100 sits at y = 0.995.
    const double y = (height - row - 0.5) * pixel;
    for (int column = columnBegin; column < columnEnd; ++column) {
      const Vec2 p{(column + 0.5) * pixel, y};
      double r = 0.0, g = 0.0, b = 0.0, a = 0.0;  // premultiplied, composited front over back
      for (const Part& part : parts) {
        const double distance = AxisDistance(part, p) - part.radius;
        // Coverage ramps from 1 at half an edge inside the radius to 0 at half an edge outside; a
        // point on the radius gets 0.5.
        const double coverage = std::clamp(0.5 - distance / edge, 0.0, 1.0);
        if (coverage <= 0.0) continue;
        // Brighter towards the middle of each part and towards the top of the figure.
        const double inside = std::clamp(-distance / part.radius, 0.0, 1.0);
        // This is 0 at the figure's lowest reach and 1 at its highest; the 1e-6 floor keeps the
        // division finite.
        const double height01 = (y - bottomY) / std::max(topY - bottomY, 1e-6);
        const double light = part.depth * (0.45 + 0.4 * std::sqrt(inside) + 0.25 * height01);
        // Light can exceed 1 (depth 1, centre, top: 0.45 + 0.4 + 0.25 = 1.1), so it is capped.
        const double shade = std::min(light, 1.0);
        // The over operator: each later part hides what came before in proportion to its coverage.
        r = part.colour.r * shade * coverage + r * (1.0 - coverage);
        g = part.colour.g * shade * coverage + g * (1.0 - coverage);
        b = part.colour.b * shade * coverage + b * (1.0 - coverage);
        a = coverage + a * (1.0 - coverage);
      }
      if (a <= 0.0) continue;
      uint8_t* out = &(*rgba)[(static_cast<size_t>(row) * width + column) * 4];
      // Colour is capped at the rounded alpha, so every byte stays premultiplied even after
      // rounding.
      const double alpha = std::round(a * 255.0);
      // Premultiplied bytes: a colour never rounds above its alpha.
      out[0] = static_cast<uint8_t>(std::min(std::round(r * 255.0), alpha));
      out[1] = static_cast<uint8_t>(std::min(std::round(g * 255.0), alpha));
      out[2] = static_cast<uint8_t>(std::min(std::round(b * 255.0), alpha));
      out[3] = static_cast<uint8_t>(alpha);
    }
  }
}

}  // namespace vyr::host
