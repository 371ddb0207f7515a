// What the delay's window costs to paint whole, at the design size and at the
// sizes a resize gives.

#include "bench/EditorPaint.h"
#include "echo/EchoEditor.h"
#include "echo/EchoProcessor.h"

namespace
{
using Window = vellbench::OpenEditor<EchoProcessor, EchoEditor>;
const bool registered = (vellbench::registerWindowPaints<Window>(), vellbench::registerHighDensityResizing<Window>(), true);
}

BENCHMARK_MAIN();
