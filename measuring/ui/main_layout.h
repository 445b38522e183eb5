#pragma once
// The layout of the main window: the notebook PageControl1 and every page with its
// components, each named as the design names it. Layout only; the handler groups find the
// components by name and wire them. One builder per page, each in its own file.

class QTabWidget;
class QWidget;

namespace rondavo {

// Builds the whole notebook into form.
void BuildMainLayout(QWidget* form);

// "设置": the settings notebook PageControl2 with the path, limit, station and
// point-learning pages, and the version label.
void BuildSettingsPages(QTabWidget* pageControl1);
void BuildPathPage(QTabWidget* pageControl2);
void BuildLimitPage(QTabWidget* pageControl2);
void BuildStationPage(QTabWidget* pageControl2);
void BuildLearnPage(QTabWidget* pageControl2);

// "任务", "测量", "数据", "检查".
void BuildTaskPage(QTabWidget* pageControl1);
void BuildMeasurePage(QTabWidget* pageControl1);
void BuildDataPage(QTabWidget* pageControl1);
void BuildCheckPage(QTabWidget* pageControl1);

}  // namespace rondavo
