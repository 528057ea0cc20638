#include "kit/ffglex/FFGLProgramSharingTable.h"

#include <algorithm>
#include <mutex>

namespace ffglex {

struct SharedProgram {
  vyr::platform::GLContextHandle context = nullptr;
  std::string lookupText;
  GLProgram program;
  int references = 1;
};

namespace {

// Created on first use. Their destructors free only memory: the host removes every instance
// (and with it every entry) before it unloads the plugin.
std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<SharedProgram*>& Entries() {
  static std::vector<SharedProgram*> entries;
  return entries;
}

}  // namespace

std::string ProgramSharingTable::LookupText(const std::string& vertex, const std::string& geometry,
                                            const std::string& fragment,
                                            const std::vector<std::string>& varyings) {
  std::string text;
  text.reserve(vertex.size() + geometry.size() + fragment.size() + 3);
  text += vertex;
  text += '\x01';
  text += geometry;
  text += '\x01';
  text += fragment;
  text += '\x01';
  for (const std::string& name : varyings) {
    text += name;
    text += '\x02';
  }
  return text;
}

SharedProgram* ProgramSharingTable::Acquire(vyr::platform::GLContextHandle context, const std::string& lookupText) {
  std::lock_guard<std::mutex> lock(TableMutex());
  for (SharedProgram* entry : Entries()) {
    if (entry->context == context && entry->lookupText == lookupText && glIsProgram(entry->program.Name())) {
      ++entry->references;
      return entry;
    }
  }
  return nullptr;
}

SharedProgram* ProgramSharingTable::Add(vyr::platform::GLContextHandle context, std::string lookupText,
                                        GLProgram program) {
  auto* entry = new SharedProgram{context, std::move(lookupText), std::move(program), 1};
  std::lock_guard<std::mutex> lock(TableMutex());
  // GL just handed out this name, so an older entry holding it lost its program behind the
  // table's back; it must not delete the new owner's program when it is released.
  for (SharedProgram* stale : Entries()) {
    if (stale->context == context && stale->program.Name() == entry->program.Name()) {
      stale->program.Release();
    }
  }
  Entries().push_back(entry);
  return entry;
}

void ProgramSharingTable::Release(SharedProgram* entry) {
  if (!entry) return;
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    if (--entry->references >= 1) return;
    auto& entries = Entries();
    entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
  }
  // A program deleted behind the table's back is only forgotten.
  if (entry->program && !glIsProgram(entry->program.Name())) entry->program.Release();
  delete entry;
}

GLuint ProgramSharingTable::ProgramOf(const SharedProgram* entry) { return entry ? entry->program.Name() : 0; }

size_t ProgramSharingTable::EntryCount() {
  std::lock_guard<std::mutex> lock(TableMutex());
  return Entries().size();
}

int ProgramSharingTable::ReferenceCount(const SharedProgram* entry) {
  std::lock_guard<std::mutex> lock(TableMutex());
  return entry ? entry->references : 0;
}

}  // namespace ffglex
