// ScriptResourceReleasers: hands the script system the release function of
// each container behind its world-scope resource lists.
//
// The script system sits below the containers and cannot name them, so the
// engine calls this once it has made the script system: fonts, models,
// textures, skin-mesh animations, collision geometry and sounds each go back
// through their own container when a world is released in full.
#pragma once

namespace velmar
{

class ZelScriptSystem;

void RegisterScriptResourceReleasers(ZelScriptSystem& scripts);

} // namespace velmar
