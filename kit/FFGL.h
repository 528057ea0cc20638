/*
 * Every host call goes through plugMain(code, input, instance): the code picks the operation, and
 * input and result are each an FFMixed holding either a 32-bit number or a pointer to one of the
 * structures below. Numeric failures are FF_FAIL, while pointer answers fail as NULL. Calls that
 * need more than one value pass a pointer to a structure instead of a number.
 */
#pragma once
// The FFGL 2 binary interface: function codes, constants and the structures that cross
// plugMain. Layouts are fixed by the host side; the static_asserts at the end hold them.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Export and __stdcall must match PlugMainFunction, or the host's calls would mis-handle the
// stack.
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#define FFGL_CALL __stdcall
#else
// Default visibility keeps plugMain findable by dlsym even when the rest of the plugin is built
// hidden.
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#define FFGL_CALL
#endif

// One argument or result of plugMain: a 32-bit number (low half) or a pointer.
union FFMixed {
  // A number shares the union's first four bytes with the pointer, and writing it leaves the other
  // four bytes as they were; readers of a number look only at UIntValue.
  uint32_t UIntValue;
  void* PointerValue;
};

using FFInstanceID = void*;
using FFUInt32 = uint32_t;

// Function codes.
enum : uint32_t {
  FF_GET_INFO = 0,
  FF_INITIALISE = 1,  // FFGL 1 only: a 2.x plugin must refuse it
  FF_DEINITIALISE = 2,
  FF_PROCESSFRAME = 3,
  FF_GET_NUM_PARAMETERS = 4,
  FF_GET_PARAMETER_NAME = 5,
  FF_GET_PARAMETER_DEFAULT = 6,
  FF_GET_PARAMETER_DISPLAY = 7,
  FF_SET_PARAMETER = 8,
  FF_GET_PARAMETER = 9,
  FF_GET_PLUGIN_CAPS = 10,
  FF_INSTANTIATE = 11,
  FF_DEINSTANTIATE = 12,
  FF_GET_EXTENDED_INFO = 13,
  FF_PROCESSFRAMECOPY = 14,
  FF_GET_PARAMETER_TYPE = 15,
  FF_GET_INPUT_STATUS = 16,
  FF_PROCESS_OPENGL = 17,
  FF_INSTANTIATE_GL = 18,
  FF_DEINSTANTIATE_GL = 19,
  FF_SET_TIME = 20,
  FF_CONNECT = 21,
  FF_DISCONNECT = 22,
  FF_RESIZE = 23,
  FF_GET_NUM_PARAMETER_ELEMENTS = 31,
  FF_GET_PARAMETER_USAGE = 32,
  FF_GET_PLUGIN_SHORT_NAME = 33,
  FF_INITIALISE_V2 = 34,
  FF_GET_PARAMETER_ELEMENT_NAME = 35,
  FF_GET_PARAMETER_ELEMENT_VALUE = 36,
  FF_SET_PARAMETER_ELEMENT_VALUE = 37,
  FF_SET_BEATINFO = 38,
  FF_SET_HOSTINFO = 39,
  FF_SET_SAMPLERATE = 40,
  FF_GET_RANGE = 41,
  FF_GET_THUMBNAIL = 42,
  FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
  FF_GET_FILE_PARAMETER_EXTENSION = 44,
  FF_GET_PARAMETER_VISIBILITY = 45,
  FF_GET_PARAMETER_EVENTS = 46,
  FF_GET_NUM_ELEMENT_SEPARATORS = 47,
  FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
  FF_ENABLE_PLUGIN_CAP = 49,
  FF_GET_PARAM_GROUP = 50,
  FF_GET_PARAM_DISPLAY_NAME = 51,
};

// Results and small values.
enum : uint32_t {
  // FF_SUCCESS, FF_FALSE, FF_UNSUPPORTED and FF_INPUT_NOTINUSE are all 0, so a 0 result means
  // whatever the called code defines.
  FF_SUCCESS = 0,
  FF_FAIL = 0xFFFFFFFFu,
  FF_TRUE = 1,
  FF_FALSE = 0,
  FF_SUPPORTED = 1,
  FF_UNSUPPORTED = 0,
  FF_INPUT_NOTINUSE = 0,
  FF_INPUT_INUSE = 1,
  FF_USAGE_STANDARD = 0,
  FF_USAGE_FFT = 1,
};

// Plugin types.
enum : uint32_t { FF_EFFECT = 0, FF_SOURCE = 1, FF_MIXER = 2 };

// Capability codes (GET_PLUGIN_CAPS).
enum : uint32_t {
  FF_CAP_SET_TIME = 5,
  FF_CAP_MINIMUM_INPUT_FRAMES = 10,
  FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
  FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

// Parameter types.
enum : uint32_t {
  FF_TYPE_BOOLEAN = 0,
  FF_TYPE_EVENT = 1,
  FF_TYPE_RED = 2,
  FF_TYPE_GREEN = 3,
  FF_TYPE_BLUE = 4,
  FF_TYPE_XPOS = 5,
  FF_TYPE_YPOS = 6,
  FF_TYPE_STANDARD = 10,
  FF_TYPE_OPTION = 11,
  FF_TYPE_BUFFER = 12,
  FF_TYPE_INTEGER = 13,
  FF_TYPE_FILE = 14,
  // TEXT values travel as a char pointer in FFMixed rather than as a float.
  FF_TYPE_TEXT = 100,
  FF_TYPE_HUE = 200,
  FF_TYPE_SATURATION = 201,
  FF_TYPE_BRIGHTNESS = 202,
  FF_TYPE_ALPHA = 203,
};

// Parameter event flags (GET_PARAMETER_EVENTS).
enum : uint64_t {
  // Bits are ORed together into ParamEventStruct::eventFlags.
  FF_EVENT_FLAG_VISIBILITY = 0x01,
  FF_EVENT_FLAG_DISPLAY_NAME = 0x02,
  FF_EVENT_FLAG_VALUE = 0x04,
  FF_EVENT_FLAG_ELEMENTS = 0x08,
};

struct PluginInfoStruct {
  uint32_t APIMajorVersion;
  uint32_t APIMinorVersion;
  char PluginUniqueID[4];  // not NUL-terminated
  char PluginName[16];     // not NUL-terminated when 16 characters long
  uint32_t PluginType;
};

struct PluginExtendedInfoStruct {
  uint32_t PluginMajorVersion;
  uint32_t PluginMinorVersion;
  // Both strings belong to the plugin, and a null Description is allowed.
  const char* Description;
  const char* About;
  uint32_t FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

struct SetParameterStruct {
  uint32_t ParameterNumber;
  // The 8-aligned union puts the value at offset 8, after 4 bytes of padding.
  FFMixed NewParameterValue;
};

struct SetBeatinfoStruct {
  float bpm;
  float barPhase;
};

struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

struct RangeStruct {
  float min;
  float max;
};

// Floats only, so no padding is needed: 4 + 8 = 12 bytes.
struct GetRangeStruct {
  uint32_t parameterNumber;
  RangeStruct range;
};

// The plugin writes at most maxToWrite bytes and never a terminating NUL.
struct StringBufferStruct {
  char* address;
  // Capacity in bytes; a host that wants a C string zero-fills one byte more than it offers.
  uint32_t maxToWrite;
};

struct GetStringStruct {
  uint32_t parameterNumber;
  StringBufferStruct stringBuffer;
};

struct FFGLViewportStruct {
  uint32_t x, y, width, height;
};

struct FFGLTextureStruct {
  uint32_t Width, Height;
  uint32_t HardwareWidth, HardwareHeight;
  uint32_t Handle;  // GL_TEXTURE_2D name
};

struct ProcessOpenGLStruct {
  uint32_t numInputTextures;
  // numInputTextures pointers, any of which may be null for an unconnected input.
  FFGLTextureStruct** inputTextures;
  // The framebuffer the plugin must render into, and restore as bound when it has finished.
  uint32_t HostFBO;
};

struct GetThumbnailStruct {
  uint32_t width;
  uint32_t height;
  void* rgbaPixelBuffer;  // null asks for the size
};

struct GetParameterElementNameStruct {
  uint32_t ParameterNumber;
  uint32_t ElementNumber;
};
using GetParameterElementValueStruct = GetParameterElementNameStruct;

struct SetParameterElementValueStruct {
  uint32_t ParameterNumber;
  uint32_t ElementNumber;
  FFMixed NewParameterValue;
};

struct GetSeparatorElementIndexStruct {
  uint32_t ParameterNumber;
  uint32_t SeparatorIndex;
};

struct GetFileParameterExtensionStruct {
  uint32_t ParameterNumber;
  uint32_t ExtensionNumber;
};

struct ParamEventStruct {
  uint32_t ParameterNumber;
  // The 64-bit flags align to 8, leaving 4 bytes of padding after the parameter number.
  uint64_t eventFlags;
};

struct GetParamEventsStruct {
  uint32_t numEvents;
  ParamEventStruct* events;
};

using PlugMainFunction = FFMixed(FFGL_CALL*)(uint32_t functionCode, FFMixed inputValue, FFInstanceID instanceID);
using LogCallbackFunction = void(FFGL_CALL*)(const char* message);
using SetLogCallbackFunction = void(FFGL_CALL*)(LogCallbackFunction callback);

// Host-visible layouts (64-bit).
static_assert(sizeof(void*) == 8, "FFGL 2 plugins are 64-bit");
// FFMixed has to be pointer-sized and pointer-aligned, because plugMain returns it by value in
// place of a pointer.
static_assert(sizeof(FFMixed) == 8 && alignof(FFMixed) == 8);
static_assert(sizeof(PluginInfoStruct) == 32);
// 4 + 4 + 8 + 8 + 4 bytes, plus 4 bytes of padding, puts the data block at offset 32, for 40 bytes
// in all.
static_assert(sizeof(PluginExtendedInfoStruct) == 40 && offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32);
static_assert(sizeof(SetParameterStruct) == 16 && offsetof(SetParameterStruct, NewParameterValue) == 8);
static_assert(sizeof(SetBeatinfoStruct) == 8);
static_assert(sizeof(SetHostinfoStruct) == 16);
static_assert(sizeof(GetRangeStruct) == 12);
static_assert(sizeof(StringBufferStruct) == 16);
// 4 bytes, 4 of padding, then the 16-byte buffer: 24 bytes.
static_assert(sizeof(GetStringStruct) == 24 && offsetof(GetStringStruct, stringBuffer) == 8);
static_assert(sizeof(FFGLViewportStruct) == 16);
// Five uint32 fields give 20 bytes, with no pointer and no padding.
static_assert(sizeof(FFGLTextureStruct) == 20);
// 4 bytes, 4 of padding, the 8-byte pointer, HostFBO at offset 16, then 4 bytes of tail padding:
// 24 bytes.
static_assert(sizeof(ProcessOpenGLStruct) == 24 && offsetof(ProcessOpenGLStruct, HostFBO) == 16);
static_assert(sizeof(GetThumbnailStruct) == 16);
static_assert(sizeof(SetParameterElementValueStruct) == 16);
static_assert(sizeof(ParamEventStruct) == 16 && offsetof(ParamEventStruct, eventFlags) == 8);
static_assert(sizeof(GetParamEventsStruct) == 16);
