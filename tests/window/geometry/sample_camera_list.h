#pragma once
// A camera list for the camera selector's tests: two manufacturers, the second named in text that
// is not ASCII, and two records (ids 20 and 9) that share manufacturer, model and profile names.

namespace curvetest {

inline constexpr const char* kSampleCameraList = R"(<manufacturers>
 <manufacturer name="Sany"><models>
  <model name="FX9" id="m1"><profiles>
   <profile abbr="a" name="S-Log3" pack="p12" id="12" range="Full"></profile>
   <profile abbr="b" name="Rec.709" pack="p13" id="13" range="Limited"></profile>
  </profiles></model>
  <model name="A7" id="m2"><profiles>
   <profile abbr="c" name="S-Log3" pack="p20" id="20" range="Full"></profile>
   <profile abbr="d" name="S-Log3" pack="p9" id="9" range="Full"></profile>
  </profiles></model>
 </models></manufacturer>
 <manufacturer name="Caméra Größe"><models>
  <model name="Módel ünd" id="m3"><profiles>
   <profile abbr="e" name="Lög" pack="p30" id="30" range="Full"></profile>
  </profiles></model>
 </models></manufacturer>
</manufacturers>)";

}  // namespace curvetest
