// What the sequencer's window costs to paint whole, at the design size and at
// the sizes a resize gives.

#include "bench/EditorPaint.h"
#include "pulse/PulseEditor.h"
#include "pulse/PulseProcessor.h"

namespace
{
const bool registered = (vellbench::registerWindowPaints<vellbench::OpenEditor<PulseProcessor, PulseEditor>>(), true);
}

BENCHMARK_MAIN();
