#include "ui/DeviceTransform.h"

namespace vellui
{
namespace
{
// The renderer's stack of saved states is protected; a class derived from
// the renderer may name it, and the member pointer it gives then reads it on
// any renderer. No renderer of this type is ever made.
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static constexpr auto stateStack = &SoftwareRendererState::stack;
};
} // namespace

std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (renderer == nullptr)
        return std::nullopt;

    return (renderer->*SoftwareRendererState::stateStack)->transform.getTransform();
}

} // namespace vellui
