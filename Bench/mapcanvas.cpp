// The storage map and the lists beside it on a generated scan tree of about a million entries
// (100 folders of 100 folders of 100 files, sizes spread over five orders of magnitude, ten
// kinds of extension), on the main thread as the screens run them, rendered offscreen into a
// 1600 × 1000 image like the window's backing store:
//   full repaint  layout of the root plus painting every cell (what a focus or size change costs)
//   with search   the same with a search needle, which tests every leaf's name
//   hover         hit test of a pointer move plus repainting the old and new hovered cells
//   side list     the list's content for each keystroke of a typed search, and the rows replaced
//   large files   the large-files query for each keystroke of a typed name
//   flat folder   the side list of a folder holding 1,000,000 files, without a search (a sort)
// Prints the fastest, median and slowest of each. Usage: mapcanvas [--runs N] (default 50).
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "Features/LargeFiles/LargeFilesQuery.h"
#include "Features/StorageMap/MapPainter.h"
#include "Features/StorageMap/MapView.h"
#include "Features/StorageMap/SideListContent.h"
#include "ScreenParts/Rows/NodeListModel.h"
#include "StorageAccounting/Treemap.h"
#include "Support/TreeShape.h"

namespace {

using namespace pelx;
using pelx::test::TreeShape;

constexpr int fanOut = 100;
constexpr QSize pane(1600, 1000);
const char* const extensions[] = {".mp4", ".mp3", ".jpg", ".zip", ".iso", ".deb", ".pdf", ".cpp", ".txt", ""};

std::shared_ptr<ScanTree> nestedTree() {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> exponent(2, 7);
    TreeShape root = TreeShape::folder("bench", {});
    int serial = 0;
    for (int i = 0; i < fanOut; ++i) {
        TreeShape outer = TreeShape::folder("folder" + std::to_string(i), {});
        for (int j = 0; j < fanOut; ++j) {
            TreeShape inner = TreeShape::folder("inner" + std::to_string(j), {});
            for (int k = 0; k < fanOut; ++k) {
                const auto size = static_cast<int64_t>(std::pow(10.0, exponent(random)));
                inner.children.push_back(
                    TreeShape::file("file" + std::to_string(serial++) + extensions[k % 10], size));
            }
            outer.children.push_back(std::move(inner));
        }
        root.children.push_back(std::move(outer));
    }
    return pelx::test::buildTree(root, "/bench");
}

std::shared_ptr<ScanTree> flatTree() {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> size(1, 10'000'000);
    TreeShape root = TreeShape::folder("flat", {});
    root.children.reserve(fanOut * fanOut * fanOut);
    for (int i = 0; i < fanOut * fanOut * fanOut; ++i)
        root.children.push_back(TreeShape::file("f" + std::to_string(i) + ".dat", size(random)));
    return pelx::test::buildTree(root, "/flat");
}

double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Runs `work` `runs` times and prints the fastest, median and slowest wall time, and the
/// median processor time of the whole process (the painter's helper threads included), which
/// a loaded machine inflates less.
void measure(const char* label, int runs, const std::function<void(int)>& work) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = processMilliseconds();
        work(run);
        cpu.push_back(processMilliseconds() - startCpu);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(ms);
    std::ranges::sort(cpu);
    std::printf("%-44s fastest %7.2f ms   median %7.2f ms   slowest %7.2f ms   cpu median %7.2f ms\n", label,
                ms.front(), ms[ms.size() / 2], ms.back(), cpu[cpu.size() / 2]);
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    int runs = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    const std::shared_ptr<ScanTree> tree = nestedTree();
    std::printf("tree: %d entries; %d runs each\n", tree->count(), runs);
    const TreemapOptions options = mapLayoutOptions(SizeKind::allocated, false, QSizeF(pane));
    const MapView view;
    const std::unordered_set<int32_t> selected;
    QImage image(pane, QImage::Format_ARGB32_Premultiplied);
    std::vector<TreemapCell> cells;

    const auto render = [&](const QString& needle, const QRectF& area) {
        const MapPaintContext context{.tree = *tree, .needle = needle, .selectedNodes = selected};
        QPainter painter(&image);
        MapPainter::paintMap(painter, area, cells, context, std::nullopt, std::nullopt);
    };
    measure("full repaint: layout + paint", runs, [&](int) {
        cells = Treemap::layout(*tree, ScanTree::root, view.contentRect(QSizeF(pane)), options);
        render({}, QRectF(QPointF(0, 0), QSizeF(pane)));
    });
    std::printf("  (%zu cells)\n", cells.size());
    measure("  layout alone", runs, [&](int) {
        cells = Treemap::layout(*tree, ScanTree::root, view.contentRect(QSizeF(pane)), options);
    });
    measure("  painting alone", runs, [&](int) { render({}, QRectF(QPointF(0, 0), QSizeF(pane))); });
    measure("full repaint with a search needle", runs, [&](int) {
        cells = Treemap::layout(*tree, ScanTree::root, view.contentRect(QSizeF(pane)), options);
        render("file1", QRectF(QPointF(0, 0), QSizeF(pane)));
    });

    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, pane.width()), y(0, pane.height());
    std::optional<size_t> hovered;
    measure("hover: hit test + repaint old and new cell", runs * 4, [&](int) {
        const std::optional<size_t> hit = hitCell(cells, QPointF(x(random), y(random)));
        for (const std::optional<size_t>& changed : {hovered, hit}) {
            if (!changed) continue;
            const Rect& r = cells[*changed].rect;
            const MapPaintContext context{.tree = *tree, .selectedNodes = selected};
            QPainter painter(&image);
            const QRectF area = QRectF(r.x, r.y, r.width, r.height).adjusted(-1, -1, 1, 1);
            painter.setClipRect(area);
            MapPainter::paintMap(painter, area, cells, context,
                                 hit ? std::optional<Rect>(cells[*hit].rect) : std::nullopt, std::nullopt);
        }
        hovered = hit;
    });

    const std::string typed = "file12345";
    NodeListModel rows;
    measure("side list: one keystroke of \"file12345\"", static_cast<int>(typed.size()) * 6, [&](int run) {
        const QString query = QString::fromStdString(typed.substr(0, run % typed.size() + 1));
        SideListContent content =
            SideListContent::of(*tree, ScanTree::root, query, SizeKind::allocated, false, {});
        rows.setNodes(tree, std::move(content.nodes));
    });
    measure("large files: one keystroke of \"file12345\"", static_cast<int>(typed.size()) * 6, [&](int run) {
        LargeFilesQuery query;
        query.minimumMB = 0;
        query.name = typed.substr(0, run % typed.size() + 1);
        std::vector<int32_t> nodes;
        for (const FileHit& hit : query.hits(*tree, std::chrono::system_clock::now(), LeftOutPlaces{}))
            nodes.push_back(hit.node);
        rows.setNodes(tree, std::move(nodes));
    });
    measure("large files: folders mode", runs, [&](int) {
        LargeFilesQuery query;
        query.mode = LargeFilesQuery::Mode::folders;
        query.minimumMB = 0;
        (void)query.hits(*tree, std::chrono::system_clock::now(), LeftOutPlaces{});
    });

    const std::shared_ptr<ScanTree> flat = flatTree();
    measure("flat folder of 1,000,000 files: side list", 10, [&](int) {
        SideListContent content =
            SideListContent::of(*flat, ScanTree::root, {}, SizeKind::allocated, false, {});
        rows.setNodes(flat, std::move(content.nodes));
    });
    measure("flat folder of 1,000,000 files: full repaint", 10, [&](int) {
        cells = Treemap::layout(*flat, ScanTree::root, view.contentRect(QSizeF(pane)), options);
        const MapPaintContext context{.tree = *flat, .selectedNodes = selected};
        QPainter painter(&image);
        MapPainter::paintMap(painter, QRectF(QPointF(0, 0), QSizeF(pane)), cells, context, std::nullopt,
                             std::nullopt);
    });
    return 0;
}
