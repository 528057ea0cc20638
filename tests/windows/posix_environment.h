#pragma once
// setenv and unsetenv for the Windows build of the shared test sources. They change the
// process environment that GetEnvironmentVariableW (and so the plugin) reads; an empty
// value stays a set variable, as on POSIX.
#ifdef __cplusplus
extern "C" {
#endif
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
#ifdef __cplusplus
}
#endif
