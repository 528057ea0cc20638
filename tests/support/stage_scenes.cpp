/*
 * Builds synthetic frames with known truth masks by cutting people out of photographs along their
 * drawn outlines and pasting them onto generated or photographic backgrounds. LoadCutouts turns
 * each named outline set into a cropped float cutout, and DarkStage and Outdoor make float
 * backgrounds. Place scales, lights and composites a cutout while marking truth, and Finish
 * quantises a canvas into an opaque RGBA8 StageFrame. StageStillFrames and StageClipFrames copy a
 * fresh background for every frame before placing people, so no frame inherits another's pasted
 * people.
 */
#include "tests/support/stage_scenes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/support/person_photos.h"

namespace vyr::test {

namespace {

// A person cut along the outline: straight colour in 0..1 and coverage, cropped to the outline.
struct Cutout {
  int width = 0, height = 0;
  // Three floats a pixel, row-major over the cropped box.
  std::vector<float> rgb;
  // Only 0 or 1, the outline's hard edge. Softness at the edge comes from Place's bilinear
  // sampling.
  std::vector<float> alpha;
  bool cutByPhotoBottom = false;  // the photograph ends at the waist: stands on the frame's edge
};

// A picture in straight float RGB, top row first.
struct Canvas {
  int width = 0, height = 0;
  std::vector<float> rgb;
  // One byte a pixel, set where a pasted person reaches half coverage.
  std::vector<uint8_t> truth;
  float* At(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

std::string PhotoPath(const std::string& name) {
  // These two names come from the OpenCV samples directory as JPEG; every other name comes from
  // the scikit-image data directory as PNG.
  if (name == "messi5" || name == "building") return std::string(VYR_OPENCV_SAMPLES_DIR) + "/" + name + ".jpg";
  return std::string(VYR_SKIMAGE_DATA_DIR) + "/" + name + ".png";
}

bool LoadCutouts(std::map<std::string, Cutout>* cutouts, std::string* error) {
  std::map<std::string, std::vector<Polygon>> outlines;
  if (!ReadPersonPolygons(VYR_PERSON_POLYGONS, outlines, *error)) return false;
  for (const auto& [name, polygons] : outlines) {
    Photo photo;
    if (!LoadPhoto(PhotoPath(name), photo, *error)) return false;
    const std::vector<uint8_t> inside = RasterisePolygons(polygons, photo.width, photo.height);
    // The bounding box of the inside pixels starts empty, with left past the right edge and right
    // at -1, so the first inside pixel sets all four bounds.
    int left = photo.width, right = -1, top = photo.height, bottom = -1;
    for (int y = 0; y < photo.height; ++y) {
      for (int x = 0; x < photo.width; ++x) {
        if (!inside[size_t(y) * size_t(photo.width) + size_t(x)]) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    Cutout cutout;
    cutout.width = right - left + 1;
    cutout.height = bottom - top + 1;
    // Example: a 512-row photo whose outline reaches row 510 or 511 counts as cut by the photo's
    // bottom.
    cutout.cutByPhotoBottom = bottom >= photo.height - 2;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const size_t i = size_t(y) * size_t(photo.width) + size_t(x);
        // Colour is read straight from the photo; because its pixels are opaque, premultiplied and
        // straight colour are the same.
        for (int c = 0; c < 3; ++c) cutout.rgb.push_back(float(photo.rgba[i * 4 + size_t(c)]) / 255.0f);
        cutout.alpha.push_back(inside[i] ? 1.0f : 0.0f);
      }
    }
    (*cutouts)[name] = std::move(cutout);
  }
  return true;
}

Canvas DarkStage(int width, int height, float magenta) {
  Canvas canvas{width, height, std::vector<float>(size_t(width) * size_t(height) * 3), {}};
  canvas.truth.assign(size_t(width) * size_t(height), 0);
  struct Spot {
    float x, y, radius, r, g, b;
  };
  // Pools of light on the floor and the faint beams that make them.
  const Spot spots[] = {{0.2f, 0.85f, 0.16f, 0.45f, 0.12f, 0.50f},
                        {0.55f, 0.88f, 0.2f, 0.12f, 0.22f, 0.55f},
                        {0.85f, 0.84f, 0.15f, 0.55f, 0.40f, 0.12f}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float fx = (float(x) + 0.5f) / float(width), fy = (float(y) + 0.5f) / float(height);
      // The floor brightens linearly below 70 % of the height, reaching +0.05 at the bottom.
      const float floor = fy > 0.7f ? 0.05f * (fy - 0.7f) / 0.3f : 0.0f;
      float rgb[3] = {0.02f + floor, 0.02f + floor, 0.03f + floor};
      for (const Spot& s : spots) {
        // Pools are ellipses three times wider than tall, since the vertical radius is 0.3 of the
        // horizontal one. At a pool's centre the pool term is 1, so the spot's colour is added in
        // full.
        const float dx = (fx - s.x) / s.radius, dy = (fy - s.y) / (s.radius * 0.3f);
        const float pool = std::exp(-(dx * dx + dy * dy) * 1.5f);
        // Beams exist only above a pool and widen downward, from 0.2 of the radius at the top of
        // the frame to the full radius at the pool.
        const float beamWidth = s.radius * (0.2f + 0.8f * fy / s.y);
        const float beam = fy < s.y ? 0.12f * std::exp(-std::pow((fx - s.x) / beamWidth, 2.0f) * 3.0f) : 0.0f;
        rgb[0] += s.r * (pool + beam), rgb[1] += s.g * (pool + beam), rgb[2] += s.b * (pool + beam);
      }
      // A uniform tint: magenta 1 adds 0.15 to red and 0.12 to blue.
      if (magenta > 0) rgb[0] += 0.15f * magenta, rgb[2] += 0.12f * magenta;
      std::copy(rgb, rgb + 3, canvas.At(x, y));
    }
  }
  return canvas;
}

bool Outdoor(int width, int height, Canvas* canvas, std::string* error) {
  Photo photo;
  if (!LoadPhoto(PhotoPath("building"), photo, *error)) return false;
  *canvas = Canvas{width, height, std::vector<float>(size_t(width) * size_t(height) * 3), {}};
  canvas->truth.assign(size_t(width) * size_t(height), 0);
  // Scaled to cover the frame, centred.
  const float scale = std::max(float(width) / float(photo.width), float(height) / float(photo.height));
  const float offsetX = (float(photo.width) * scale - float(width)) / 2, offsetY = (float(photo.height) * scale - float(height)) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Nearest sampling, clamped so that rounding at the far edges stays inside the photo.
      const int px = std::clamp(int((float(x) + offsetX) / scale), 0, photo.width - 1);
      const int py = std::clamp(int((float(y) + offsetY) / scale), 0, photo.height - 1);
      for (int c = 0; c < 3; ++c) {
        canvas->At(x, y)[c] = float(photo.rgba[(size_t(py) * size_t(photo.width) + size_t(px)) * 4 + size_t(c)]) / 255.0f;
      }
    }
  }
  return true;
}

// Pastes `cutout` `heightFraction` of the frame tall, centred at `centreX` (fraction of the
// width), feet at `feetY` (fraction of the height; the frame's bottom for a waist-cut photo),
// its colour multiplied by `light`.
void Place(Canvas& canvas, const Cutout& cutout, float centreX, float feetY, float heightFraction, const float (&light)[3]) {
  // Example: a 360-row cutout at 0.4 of a 720-row canvas gives scale 0.8, a 288-row person.
  const float scale = heightFraction * float(canvas.height) / float(cutout.height);
  const float width = float(cutout.width) * scale, height = float(cutout.height) * scale;
  const float left = centreX * float(canvas.width) - width / 2;
  // A waist-cut cutout ignores feetY and sits on the canvas bottom, so the frame's edge hides its
  // cut edge.
  const float top = (cutout.cutByPhotoBottom ? float(canvas.height) : feetY * float(canvas.height)) - height;
  for (int y = std::max(0, int(top)); y < std::min(canvas.height, int(std::ceil(top + height))); ++y) {
    for (int x = std::max(0, int(left)); x < std::min(canvas.width, int(std::ceil(left + width))); ++x) {
      // Bilinear over premultiplied colour.
      const float u = (float(x) + 0.5f - left) / scale - 0.5f, v = (float(y) + 0.5f - top) / scale - 0.5f;
      const int u0 = std::clamp(int(std::floor(u)), 0, cutout.width - 1), v0 = std::clamp(int(std::floor(v)), 0, cutout.height - 1);
      const int u1 = std::min(u0 + 1, cutout.width - 1), v1 = std::min(v0 + 1, cutout.height - 1);
      // The fractions are clamped so that samples beyond the cutout's edges repeat the edge texel
      // instead of extrapolating.
      const float fu = std::clamp(u - float(u0), 0.0f, 1.0f), fv = std::clamp(v - float(v0), 0.0f, 1.0f);
      const float weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
      const size_t texels[4] = {size_t(v0) * size_t(cutout.width) + size_t(u0), size_t(v0) * size_t(cutout.width) + size_t(u1),
                                size_t(v1) * size_t(cutout.width) + size_t(u0), size_t(v1) * size_t(cutout.width) + size_t(u1)};
      float alpha = 0, rgb[3] = {0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Weighting colour by alpha sums premultiplied colour, so transparent texels add no colour
        // along the outline.
        const float a = cutout.alpha[texels[k]] * weights[k];
        alpha += a;
        for (int c = 0; c < 3; ++c) rgb[c] += cutout.rgb[texels[k] * 3 + size_t(c)] * a;
      }
      if (alpha <= 0) continue;
      float* out = canvas.At(x, y);
      // "Over" compositing with a premultiplied source; each lit channel is capped at 1.
      for (int c = 0; c < 3; ++c) out[c] = out[c] * (1 - alpha) + std::min(1.0f, rgb[c] * light[c]);
      // Truth is only set, never cleared, so several people placed on one canvas add up to their
      // union.
      if (alpha >= 0.5f) canvas.truth[size_t(y) * size_t(canvas.width) + size_t(x)] = 1;
    }
  }
}

StageFrame Finish(const std::string& name, const Canvas& canvas, int people) {
  StageFrame frame;
  frame.name = name;
  frame.width = canvas.width;
  frame.height = canvas.height;
  frame.people = people;
  frame.truth = canvas.truth;
  frame.rgba.reserve(size_t(canvas.width) * size_t(canvas.height) * 4);
  for (size_t i = 0; i < canvas.rgb.size(); i += 3) {
    // Each channel is rounded after clamping to 0..1, and alpha is always 255.
    for (int c = 0; c < 3; ++c) frame.rgba.push_back(uint8_t(std::lround(std::clamp(canvas.rgb[i + size_t(c)], 0.0f, 1.0f) * 255)));
    frame.rgba.push_back(255);
  }
  return frame;
}

// A performer under a white spotlight, a little dimmer than the photograph's daylight.
constexpr float kSpotLight[3] = {0.9f, 0.88f, 0.85f};
// Green is strongly cut, while red and blue are nearly kept.
constexpr float kMagentaLight[3] = {1.0f, 0.35f, 0.9f};
// Leaves the cutout's colour unchanged.
constexpr float kDaylight[3] = {1.0f, 1.0f, 1.0f};

}  // namespace

bool StageStillFrames(int width, int height, std::vector<StageFrame>* frames, std::string* error) {
  std::map<std::string, Cutout> cutouts;
  if (!LoadCutouts(&cutouts, error)) return false;
  Canvas outdoor;
  if (!Outdoor(width, height, &outdoor, error)) return false;
  // Each background is built once and copied per frame, because pasting changes the canvas.
  const Canvas stage = DarkStage(width, height, 0.0f), magenta = DarkStage(width, height, 1.0f);
  for (const auto& [name, cutout] : cutouts) {
    // Four stage frames per outline name, at 90 % down to 25 % of the frame height, followed by
    // one magenta and one outdoor frame at 40 %: six frames per name in all.
    for (int percent : {90, 60, 40, 25}) {
      Canvas canvas = stage;
      Place(canvas, cutout, 0.55f, 0.93f, float(percent) / 100.0f, kSpotLight);
      // Frames are appended; *frames is not cleared first.
      frames->push_back(Finish("stage-" + name + "-" + std::to_string(percent), canvas, 1));
    }
    Canvas coloured = magenta;
    Place(coloured, cutout, 0.3f, 0.9f, 0.4f, kMagentaLight);
    frames->push_back(Finish("magenta-" + name + "-40", coloured, 1));
    Canvas outside = outdoor;
    Place(outside, cutout, 0.6f, 0.95f, 0.4f, kDaylight);
    frames->push_back(Finish("outdoor-" + name + "-40", outside, 1));
  }
  Canvas two = stage;
  // Requires outlines under both of the names used here; std::map::at throws std::out_of_range
  // when one is missing.
  Place(two, cutouts.at("messi5"), 0.3f, 0.92f, 0.55f, kSpotLight);
  Place(two, cutouts.at("camera"), 0.72f, 0.92f, 0.6f, kSpotLight);
  frames->push_back(Finish("two-people", two, 2));
  // Backgrounds with nobody pasted on them keep all-zero truth.
  frames->push_back(Finish("empty-stage", stage, 0));
  frames->push_back(Finish("empty-outdoor", outdoor, 0));
  return true;
}

bool StageClipFrames(int width, int height, int frameCount, StageClip* clip, std::string* error) {
  std::map<std::string, Cutout> cutouts;
  if (!LoadCutouts(&cutouts, error)) return false;
  const Canvas stage = DarkStage(width, height, 0.0f);
  const Cutout& dancer = cutouts.at("messi5");
  // Crosses left to right growing then shrinking (0 to 55 %), gone until 70 %, back from the
  // left edge, then still from 85 %.
  clip->leaveAt = frameCount * 55 / 100;
  clip->returnAt = frameCount * 70 / 100;
  clip->stillFrom = frameCount * 85 / 100;
  for (int i = 0; i < frameCount; ++i) {
    Canvas canvas = stage;
    int people = 1;
    if (i < clip->leaveAt) {
      const float t = float(i) / float(clip->leaveAt);
      // centreX runs from 0.1 towards 1.15, carrying the person past the right edge. The height is
      // 0.35 of the frame at both ends and peaks at 0.65 halfway through.
      Place(canvas, dancer, 0.1f + 1.05f * t, 0.9f, 0.35f + 0.3f * std::sin(3.14159265f * t), kSpotLight);
    } else if (i < clip->returnAt) {
      people = 0;
    } else {
      // t climbs from 0 at returnAt to 1 at stillFrom and then holds, walking the centre from 0.02
      // to 0.42.
      const float t = std::min(1.0f, float(i - clip->returnAt) / float(clip->stillFrom - clip->returnAt));
      Place(canvas, dancer, 0.02f + 0.4f * t, 0.9f, 0.45f, kSpotLight);
    }
    char name[32];
    // Zero-padded to three digits, e.g. clip-007, so that names sort in frame order.
    std::snprintf(name, sizeof(name), "clip-%03d", i);
    clip->frames.push_back(Finish(name, canvas, people));
  }
  return true;
}

}  // namespace vyr::test
