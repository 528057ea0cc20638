#pragma once
// GL entry points beyond 1.1 are loaded once per process, on the first GL instantiation,
// while the host's context is current. If that fails, every instantiation fails.
namespace ffgl {

bool EnsureGLExtensionsLoaded();

}  // namespace ffgl
