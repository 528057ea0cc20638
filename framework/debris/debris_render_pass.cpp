#include "framework/debris/debris_render_pass.h"

namespace vyr::debris {

bool DebrisRenderPass::Init() { return false; }

bool DebrisRenderPass::IsReady() const { return render_.IsReady(); }

void DebrisRenderPass::Clean() { render_.FreeGLResources(); }

void DebrisRenderPass::Run(const ffglex::FFGLScreenQuad&, const DebrisRenderInputs&, const GLint[4]) {}

}  // namespace vyr::debris
