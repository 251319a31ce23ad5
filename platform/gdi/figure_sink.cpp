// Figures and lines for a vector output: whether a figure can go as a path, and the path with
// the colours and width its brush and pen give it.
#include "platform/gdi/page_output.h"
#include "platform/gdi/painter.h"

namespace merok::gdi {

FigureSink::FigureSink(DeviceContext& dc, const PenInfo& pen, bool filled) : dc_(dc) {
    PageSink* sink = ActiveSink(dc);
    if (!sink || dc.state.rop2 != R2_COPYPEN) return;
    if (!pen.none && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME) return;
    if (filled) {
        const Ink ink = BrushInk(dc);
        if (ink.patterned) return;
        filled_ = !ink.none;
        brush_color_ = ink.solid;
    }
    pen_ = !pen.none;
    pen_color_ = pen.color;
    pen_width_ = pen.width;
    sink_ = sink;
    hold_.emplace(dc);
}

void FigureSink::Emit(SinkFigure figure) {
    if (!sink_) return;
    figure.fill = filled_ && !figure.fill_path.ops.empty();
    figure.fill_color = brush_color_;
    figure.stroke = pen_ && !figure.stroke_path.ops.empty();
    figure.stroke_color = pen_color_;
    figure.width = pen_width_;
    figure.clip = EffectiveClip(dc_);
    figure.clip.Offset(-dc_.origin.x, -dc_.origin.y);
    if (figure.fill || figure.stroke) sink_->Figure(figure);
}

void FigureSink::EmitStroke(const std::vector<POINT>& points, bool closed) {
    if (points.empty()) return;
    SinkFigure f;
    f.stroke_path.MoveTo(points[0].x + 0.5, points[0].y + 0.5);
    for (std::size_t i = 1; i < points.size(); ++i)
        f.stroke_path.LineTo(points[i].x + 0.5, points[i].y + 0.5);
    if (closed) f.stroke_path.Close();
    f.round = pen_width_ > 1;
    Emit(std::move(f));
}

}  // namespace merok::gdi
