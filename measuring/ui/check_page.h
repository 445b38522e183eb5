#pragma once
// The check page: the there-and-back grid sgrd_chk for distances ("距离") or height
// differences ("高差"). The rows come from there_and_back.h.

#include <functional>
#include <string>

#include <QObject>

#include "measuring/ui/main_context.h"

class QRadioButton;
class QTableWidget;

namespace rondavo {

class TStationPage;

class TCheckPage : public QObject {
    Q_OBJECT
public:
    TCheckPage(const TMainContext& context, TStationPage& stationPage,
               std::function<void(const std::string&)> showProjectDir, QObject* parent = nullptr);

    // Refills sgrd_chk; nothing happens without saved data or set records.
    void FillThereAndBackGrid(bool distances);
    // "距离" or "高差" clicked.
    void KindClick();

private:
    TMainContext ctx_;
    TStationPage& stationPage_;
    std::function<void(const std::string&)> showProjectDir_;
    QRadioButton* distances_;  // RadioButton6
    QRadioButton* heights_;    // RadioButton7
    QTableWidget* grid_;       // sgrd_chk
};

}  // namespace rondavo
