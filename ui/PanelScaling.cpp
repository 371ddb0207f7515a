#include "ui/PanelScaling.h"

#include <cmath>
#include <optional>

namespace vellui
{

PanelConstrainer::PanelConstrainer (juce::Component& e) : editor (e) {}

void PanelConstrainer::setDesignSize (int designWidth, int designHeight)
{
    design = { designWidth, designHeight };
    setSizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    setFixedAspectRatio ((double) designWidth / designHeight);
}

namespace
{
// The window manager's frame around a top-level window, where it has one.
juce::BorderSize<int> frameOf (const juce::Component& window)
{
    if (const auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}

// The largest size at the proportions of `design`, at most twice it and at
// least half of it, that fits in `room`.
juce::Point<int> largestFit (juce::Point<int> design, juce::Point<int> room)
{
    const double aspect = (double) design.x / design.y;
    const int width = juce::jmin (design.x * 2, room.x, (int) std::floor (room.y * aspect));

    if (width < design.x / 2)
        return { design.x / 2, design.y / 2 };

    // Rounded as the constrainer rounds the side that follows: within the
    // room, since width / aspect is at most room.y.
    return { width, juce::jmin (design.y * 2, juce::roundToInt (width / aspect)) };
}

// The work area of the screen that shows most of `window` (a rectangle in
// logical screen pixels), or nothing where no screen is known.
std::optional<juce::Rectangle<int>> workAreaFor (juce::Rectangle<int> window)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window))
        return display->userArea;

    return std::nullopt;
}

// What the window holding `component` adds to its size on the screen: the
// window manager's frame, the window's title bar and borders, and whatever
// lies above or left of the component inside it (a notification bar). It is
// measured from the component's corner and the window's own borders, not
// from the two sizes: while a resize passes from the window down to the
// component, the two differ for a moment.
juce::Point<int> decoration (juce::Component& component)
{
    auto* window = component.getTopLevelComponent();
    const auto corner = window->getLocalPoint (&component, juce::Point<int>());

    juce::BorderSize<int> border;
    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window))
        border = resizable->getContentComponentBorder();

    const auto frame = frameOf (*window);

    return { frame.getLeftAndRight() + corner.x + border.getRight(),
             frame.getTopAndBottom() + corner.y + border.getBottom() };
}
} // namespace

juce::Rectangle<int> windowOnScreen (const juce::Component& component)
{
    const auto* window = component.getTopLevelComponent();
    const auto bounds = window->getScreenBounds();

    return frameOf (*window).addedTo (bounds);
}

juce::Point<int> PanelConstrainer::largestSize (bool top, bool left, bool bottom, bool right) const
{
    const juce::Point<int> twice { design.x * 2, design.y * 2 };

    // Only a window on a screen has a screen to keep to.
    if (editor.getPeer() == nullptr)
        return twice;

    const auto window = windowOnScreen (editor);
    const auto area = workAreaFor (window);

    if (! area.has_value())
        return twice;

    const auto around = decoration (editor);

    // A resize that moves only the far edge keeps the near one where it is.
    const auto room = [] (bool nearEdge, bool farEdge, int nearLimit, int farLimit, int windowNear, int windowFar)
    {
        if (farEdge && ! nearEdge)
            return farLimit - windowNear;
        if (nearEdge && ! farEdge)
            return windowFar - nearLimit;
        return farLimit - nearLimit;
    };

    const juce::Point<int> space {
        room (left, right, area->getX(), area->getRight(), window.getX(), window.getRight()) - around.x,
        room (top, bottom, area->getY(), area->getBottom(), window.getY(), window.getBottom()) - around.y
    };

    return largestFit (design, space);
}

void PanelConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                    const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                    bool isStretchingBottom, bool isStretchingRight)
{
    const auto largest = largestSize (isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);
    setSizeLimits (design.x / 2, design.y / 2, largest.x, largest.y);

    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                             isStretchingBottom, isStretchingRight);
}

ScreenKeeper::Placed ScreenKeeper::placedBy (const juce::PropertySet* settings)
{
    // JUCE's stand-alone window keeps its place under these two keys, and
    // reads -100 for a key it does not find.
    constexpr int none = -100;
    const bool kept = settings != nullptr && settings->getIntValue ("windowX", none) != none
                   && settings->getIntValue ("windowY", none) != none;

    return kept ? Placed::whereKept : Placed::inTheMiddle;
}

ScreenKeeper::ScreenKeeper (juce::ResizableWindow& w, Placed placed) : window (w)
{
    window.setBoundsConstrained (window.getBounds());
    keep (placed == Placed::inTheMiddle ? Move::toTheMiddle : Move::leastItTakes);
    window.addComponentListener (this);
}

ScreenKeeper::~ScreenKeeper()
{
    window.removeComponentListener (this);
}

void ScreenKeeper::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! keeping)
        keep (Move::afterMakingItSmaller);
}

void ScreenKeeper::keep (Move move)
{
    const juce::ScopedValueSetter<bool> busy (keeping, true);

    auto outer = windowOnScreen (window);
    const auto area = workAreaFor (outer);
    if (! area.has_value() || area->contains (outer))
        return;

    if (move == Move::afterMakingItSmaller)
    {
        if (auto* constrainer = window.getConstrainer())
            constrainer->setBoundsForComponent (&window, window.getBounds(), false, false, true, true);

        outer = windowOnScreen (window);
        if (area->contains (outer))
            return;
    }

    const auto from = move == Move::toTheMiddle ? outer.withCentre (area->getCentre()) : outer;
    const auto placed = from.constrainedWithin (*area);
    window.setTopLeftPosition (window.getPosition() + placed.getPosition() - outer.getPosition());
}

void makeResizable (juce::AudioProcessorEditor& editor, PanelConstrainer& constrainer, int designWidth,
                    int designHeight)
{
    constrainer.setDesignSize (designWidth, designHeight);
    editor.setConstrainer (&constrainer);
    editor.setResizable (true, true);
    editor.setSize (designWidth, designHeight);
}

void fitPanel (juce::Component& panel, const juce::Component& window, int designWidth, int designHeight)
{
    const float s = juce::jmin ((float) window.getWidth() / (float) designWidth,
                                (float) window.getHeight() / (float) designHeight);
    panel.setBounds (0, 0, designWidth, designHeight);

    if (s > 0.0f)
        panel.setTransform (juce::AffineTransform::scale (s));
}

} // namespace vellui
