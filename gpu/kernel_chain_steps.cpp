// The chain works in the camera's own terms: decode the source camera's code values, adjust
// exposure and white balance in linear light and XYZ, move into the target camera's code values
// (camera-matching LUT, or chromatic adaptation into the target's colour space), grade there,
// optionally replace the image by a false-colour display or a view or output transform for the
// project, and convert back into the host's working space.

#include "gpu/kernel_chain_steps.h"

#include "global_record/rs_exception.h"
#include "gpu/chain_matrices.h"
#include "gpu/data_manager.h"
#include "gpu/kernel_params.h"
#include "gpu/kernel_table.h"
#include "gpu/metal_resources.h"
#include "gpu/project_color_space.h"

namespace {

constexpr int kRec709Transfer = 17;

// One camera's pack and its cached colour-space model.
struct Camera {
    const camerapack::pack* pack;
    const MetalColorSpaceModel* model;
};

// Applies a curve table of a camera model: code value to linear or back.
void ApplyCurve(ChainEncoder& e, const std::shared_ptr<MTLBuffer>& points, std::uint32_t count) {
    e.step(kApplyTransferFunction, {{0, e.block(CurveParams{count})}, {1, points}});
}
void Decode(ChainEncoder& e, const Camera& c) { ApplyCurve(e, c.model->getCvToLinBuffer(), c.model->getCvToLinLen()); }
void Encode(ChainEncoder& e, const Camera& c) { ApplyCurve(e, c.model->getLinToCvBuffer(), c.model->getLinToCvLen()); }

void ApplyMatrix(ChainEncoder& e, const std::shared_ptr<MTLBuffer>& matrix) { e.step(kApply4x4Matrix, {{0, matrix}}); }
std::shared_ptr<MTLBuffer> FrameMatrix(ChainEncoder& e, const math::matrix4<float>& m) {
    return MetalMatrix(e.device(), m.m).getBuffer();
}

// A curve tool's spline buffer, built from its control points by `build`.
template <class Builder>
std::shared_ptr<MTLBuffer> ToolCurve(ChainEncoder& e, const SplineCurveInfo& curve, Builder build,
                                     std::uint32_t* count) {
    math::constrained_cubic_spline<double> spline;
    spline.set_range(0.0, 1.0);
    spline.set_normalized_input(false);
    build(&curve, &spline);
    const MetalSpline points(e.device(), spline);
    *count = points.getLen();
    return points.getBuffer();
}
std::shared_ptr<MTLBuffer> RGBCurve(ChainEncoder& e, const SplineCurveInfo& curve, std::uint32_t* count) {
    return ToolCurve(e, curve, &DataManager::DataManager::GetRGBSplineFromSplineCurveInfo, count);
}
std::shared_ptr<MTLBuffer> HSLCurve(ChainEncoder& e, const SplineCurveInfo& curve, std::uint32_t* count) {
    return ToolCurve(e, curve, &DataManager::DataManager::GetHSLSplineFromSplineCurveInfo, count);
}

void ConvertColor(ChainEncoder& e, unsigned kernel, ColorConversionParams p) {
    if (p.fromGamut == p.toGamut && p.fromTransfer == p.toTransfer) return;
    e.step(kernel, {{0, e.block(p)}});
}

// Decode, exposure, XYZ and white balance in the source's light; then into the target camera's
// code values (camera-match LUT or colour-space conversion), or back to the source's own.
void EncodeCameraSpace(ChainEncoder& e, const HuevistaData& data, const ChainFrame& frame, const Camera& source,
                       const Camera* target) {
    Decode(e, source);
    if (data.exposureOn && (data.exposureBeforeMatch || !target || !data.cameraMatchOn))
        e.step(kApplyExposure, {{0, e.block(ExposureParams{static_cast<float>(data.exposure), 0, {}, 0.0f})}});
    ApplyMatrix(e, source.model->getRGBToXYZBuffer());
    if (data.whiteBalanceOn) {
        e.step(kApplyWhiteBalance, {{0, source.model->getRGBToXYZBuffer()},
                                    {1, source.model->getXYZToRGBBuffer()},
                                    {2, frame.splines.whiteBalance->getBuffer()}});
    }
    if (data.cameraMatchOn && target) {
        ApplyMatrix(e, source.model->getXYZToRGBBuffer());
        Encode(e, source);
        e.step(kApply3dLUT, {}, frame.textures[0]);
        if (data.exposureOn && !data.exposureBeforeMatch) {
            // Positive exposure in the target's linear light, within the target camera's clip.
            const float clipLevel = target->pack->cv_to_lin().evaluate(target->pack->clipping().y).y;
            Decode(e, *target);
            e.step(kApplyExposure, {{0, e.block(ExposureParams{static_cast<float>(data.exposure), 1, {}, clipLevel})}});
            Encode(e, *target);
        }
    } else if (target) {
        ApplyMatrix(e, FrameMatrix(e, chain::ColorSpaceConversion(source.pack->rgb_to_xyz_matrix(),
                                                                  target->pack->rgb_to_xyz_matrix(),
                                                                  target->pack->xyz_to_rgb_matrix())));
        Encode(e, *target);
    } else {
        ApplyMatrix(e, source.model->getXYZToRGBBuffer());
        Encode(e, source);
    }
}

void EncodeGrading(ChainEncoder& e, const HuevistaData& data) {
    if (data.colorWheelsOn) {
        const ColorBallInfo& w = data.colorWheels;
        const auto sq = [](double v) { return static_cast<float>(v * v); };
        e.step(kApplyColorWheels,
               {{0, e.block(ColorWheelParams{static_cast<float>(w.s[1]), sq(w.s[0]), static_cast<float>(w.m[1]),
                                             sq(w.m[0]), static_cast<float>(w.h[1]), sq(w.h[0])})}});
    }
    if (data.lggOn) {
        e.step(kApplyLiftGammaGain, {{0, e.block(LiftGammaGainParams{static_cast<float>(data.lgg.lift - 0.5),
                                                                     static_cast<float>(data.lgg.gamma - 0.5),
                                                                     static_cast<float>(data.lgg.gain - 0.5)})}});
    }
    if (data.yrgbCurveOn) {
        std::uint32_t count = 0;
        std::shared_ptr<MTLBuffer> points = RGBCurve(e, data.yrgbCurve, &count);
        e.step(kApplyYRGBCurve, {{0, e.block(CurveParams{count})}, {1, points}});
    }
    if (data.rgbCurvesOn) {
        CurveCountParams counts{};
        std::shared_ptr<MTLBuffer> red = RGBCurve(e, data.redCurve, &counts.first);
        std::shared_ptr<MTLBuffer> green = RGBCurve(e, data.greenCurve, &counts.second);
        std::shared_ptr<MTLBuffer> blue = RGBCurve(e, data.blueCurve, &counts.third);
        e.step(kApplyRGBCurves, {{0, e.block(counts)}, {1, red}, {2, green}, {3, blue}});
    }
    if (data.levelsOn) {
        e.step(kApplyLevels,
               {{0, e.block(LevelsParams{static_cast<float>(data.levels.b), static_cast<float>(data.levels.m),
                                         static_cast<float>(data.levels.w)})}});
    }
    if (data.saturationOn)
        e.step(kApplySaturation, {{0, e.block(SaturationParams{static_cast<float>(data.saturation)})}});
}

// False colour, then the view LUT or the output transform, for the camera K whose code values
// the image now holds (the target's when there is one).
void EncodeDisplay(ChainEncoder& e, const HuevistaData& data, const ChainFrame& frame, const Camera& k) {
    const int project = chain::NormalisedProjectColorSpace(data.projectColorSpace);
    if (data.falseColorOn) {
        const int gamut = getProjectGamut(project);
        const math::matrix4<float> f =
            chain::FalseColorAdaptation(k.pack->rgb_to_xyz_matrix(), chain::GamutRgbToXyz(gamut));
        e.step(static_cast<unsigned>(GetFalseColorKernelID(data.falseColorIndex)),
               {{0, e.block(FalseColorParams{k.model->getCvToLinLen(), gamut, getProjectTransferFunction(project)})},
                {1, k.model->getCvToLinBuffer()},
                {2, FrameMatrix(e, f)}});
    }
    if (!data.outputTransformOn) return;
    if (project == 0) {
        if (!frame.textures[1]) throw RS::Exception::MetalException("No view LUT for the output transform");
        e.step(kApply3dLUT, {}, frame.textures[1]);
        return;
    }
    e.step(kApplyViewTransform,
           {{0, e.block(ViewTransformParams{k.model->getCvToLinLen(), 15, getProjectTransferFunction(project)})},
            {1, k.model->getCvToLinBuffer()},
            {2, k.model->getRGBToXYZBuffer()},
            {3, FrameMatrix(e, chain::OutputAdaptation(k.pack->rgb_to_xyz_matrix()))}});
}

}  // namespace

bool ChainChangesColourSpace(const HuevistaData& data) {
    if (!data.sourcePackLoaded) return false;
    const bool otherCamera = data.targetPackLoaded && data.targetCameraID != data.sourceCameraID;
    return otherCamera || data.outputTransformOn || data.falseColorOn;
}

void EncodeKernelChain(ChainEncoder& e, const HuevistaData& data, const ChainFrame& frame) {
    // 1, 2: into the float working texture, in RGBA order.
    if (data.lutRender) {
        e.setWorkingTexture(frame.destination);
    } else {
        MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
            MTLPixelFormatRGBA32Float, e.width(), e.height(), false);
        descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite;
        // The copy below fills it when the source covers it.
        descriptor.everyTexelWrittenFirst =
            frame.source && frame.source->width() >= e.width() && frame.source->height() >= e.height();
        std::shared_ptr<MTLTexture> working = e.device()->newTextureWithDescriptor(descriptor);
        if (!working) throw RS::Exception::MetalException("Failed to allocate the working texture");
        e.setWorkingTexture(working);
        e.step(kCopyTexture, {}, nullptr, frame.source, working);
    }
    if (data.pixelFormat == kHuevistaPixelFormatBGRA8) e.step(kSwizzle);

    const bool hasSource = frame.sourcePack && frame.splines.sourceModel;
    const bool hasTarget = hasSource && frame.targetPack && frame.splines.targetModel;
    const Camera source{frame.sourcePack.get(), frame.splines.sourceModel};
    const Camera target{frame.targetPack.get(), frame.splines.targetModel};
    if (hasSource) {
        // 3-5: from the host's space into the source camera's code values, and through the match.
        ConvertColor(
            e, kApplyColorManagementConversionFromFCP,
            {data.hostGamut, source.pack->codec_colorspace(), kRec709Transfer, source.pack->codec_transfer_function()});
        // 4: from the range declared for the footage (1 legal, 0 full) into the source pack's.
        if (data.sourceRangeConvert)
            e.step(data.sourceRange != 0 ? kLimitedToFullConversion : kFullToLimitedConversion);
        EncodeCameraSpace(e, data, frame, source, hasTarget ? &target : nullptr);
        // 6: from the target pack's range into the range declared for the output.
        if (data.targetRangeConvert && hasTarget)
            e.step(data.targetRange != 0 ? kFullToLimitedConversion : kLimitedToFullConversion);
    }

    // 7-12: the grading tools, in the camera's code values.
    EncodeGrading(e, data);

    // 13, 14: false colour or the output transform.
    if (hasSource) EncodeDisplay(e, data, frame, hasTarget ? target : source);

    // 15: hue, saturation and lightness curves.
    if (data.hslCurvesOn) {
        CurveCountParams counts{};
        std::shared_ptr<MTLBuffer> hue = HSLCurve(e, data.hueCurve, &counts.first);
        std::shared_ptr<MTLBuffer> sat = HSLCurve(e, data.satCurve, &counts.second);
        std::shared_ptr<MTLBuffer> light = HSLCurve(e, data.lightCurve, &counts.third);
        e.step(kApplyHSLCurves, {{0, hue}, {1, sat}, {2, light}, {3, e.block(counts)}});
    }

    // 16: back into the host's space.
    if (hasSource) {
        const Camera& last = hasTarget ? target : source;
        chain::Encoding out{last.pack->codec_colorspace(), last.pack->codec_transfer_function()};
        if (data.outputTransformOn || data.falseColorOn) out = chain::ProjectEncoding(data.projectColorSpace);
        ConvertColor(e, kApplyColorManagementConversionToFCP,
                     {out.gamut, data.hostGamut, out.transfer, kRec709Transfer});
    }

    // 17: the reduced copy for the histogram.
    if (frame.histogram && frame.histogramRows > 0)
        e.histogram(kResizeForHistogram, frame.histogram, frame.histogramRows);

    // 18, 19: back to the tile's channel order and out to the tile.
    if (data.pixelFormat == kHuevistaPixelFormatBGRA8) e.step(kSwizzle);
    if (!data.lutRender) e.step(kCopyTexture, {}, nullptr, e.workingTexture(), frame.destination);
}
