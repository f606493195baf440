// CoolTimeBtn: the fever button (UIManager::feverBtn). While the fever is not running its gauge
// charges with play time up to the fever's charge time; once full, a press starts the fever.
//
//   buffInfo    the "Fever" charge record, shared with the buff manager, which hands it over before
//               the first frame (or Init)
//   isCoolling  set by the buff manager every frame: true while the fever is not running
//   Init(info)  takes the charge record and shows its progress at once
// Every frame, only while isCoolling: coolCount += the frame's time, kept within 0..cooltime, then
// SetProgress(coolCount / cooltime). While the fever runs the charge and the gauge stand still.
// The press is bound in the scene (scene/BuffButtons.h) to BuffManager::ActiveFeverTime().
#pragma once

#include "records/BuffInfo.h"
#include "ui/FillBtn.h"

#include <memory>

class CoolTimeBtn : public FillBtn {
public:
    std::shared_ptr<CoolTimeInfo> buffInfo;
    bool isCoolling = false;

    void Init(std::shared_ptr<CoolTimeInfo> info);

protected:
    void Update() override;
};
