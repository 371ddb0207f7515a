// What the delay's window costs to paint whole, at the design size and at the
// sizes a resize gives.

#include "bench/EditorPaint.h"
#include "echo/EchoEditor.h"
#include "echo/EchoProcessor.h"

namespace
{
const bool registered = (vellbench::registerWindowPaints<vellbench::OpenEditor<EchoProcessor, EchoEditor>>(), true);
}

BENCHMARK_MAIN();
