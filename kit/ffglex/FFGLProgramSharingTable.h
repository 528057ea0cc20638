#pragma once
// Process-wide table through which program objects on one GL context share linked
// programs built from identical sources. One mutex guards the list, held only while it is
// scanned or changed; compiling happens outside it, so two simultaneous compiles of the
// same text may both land in the list (later lookups take the first).
// Entries are tagged with the GL context that made them and never given to another.
#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ffglex {

struct SharedProgram;  // one entry; owned by the table

class ProgramSharingTable {
 public:
  // Vertex, 0x01, geometry, 0x01, fragment, 0x01, then each varying followed by 0x02.
  static std::string LookupText(const std::string& vertex, const std::string& geometry,
                                const std::string& fragment, const std::vector<std::string>& varyings);

  // The first entry of `context` with this lookup text whose program still exists gains a
  // reference and is returned; null when there is none.
  static SharedProgram* Acquire(vyr::platform::GLContextHandle context, const std::string& lookupText);
  // Appends an entry holding `program` with one reference; the table owns it from now on.
  static SharedProgram* Add(vyr::platform::GLContextHandle context, std::string lookupText, GLuint program);
  // Drops one reference; the last one removes the entry and deletes its program (GL call,
  // so the entry's context must be current).
  static void Release(SharedProgram* entry);

  static GLuint ProgramOf(const SharedProgram* entry);

  // For tests: entries in the list, and the reference count of one entry.
  static size_t EntryCount();
  static int ReferenceCount(const SharedProgram* entry);
};

}  // namespace ffglex
