// A controller connected, as an application connects it, to a simulated chain on a pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "motion/comm/DeviceFunctions.h"
#include "motion/controller/CCorvaneController.h"
#include "motion/controller/CorvaneLibrarySettings.h"
#include "simulators/corvane/CorvaneSim.h"
#include "simulators/corvane/SimConfig.h"
#include "tests/motion/controller/TransportProbe.h"
#include "winport/Clock.h"

using namespace std::chrono_literals;

// Opens the controller's insides to the tests.
class TestController : public CCorvaneController {
  public:
    using CCorvaneController::CCorvaneController;
    using CCorvaneController::m_Axes;
    using CCorvaneController::m_AxisData;
    using CCorvaneController::m_iAnalogBoard;
    using CCorvaneController::m_iAnalogChannel;
    using CCorvaneController::m_iAnalogLine;
    using CCorvaneController::m_iControllerError;
    using CCorvaneController::m_iIOChannelBoard;
    using CCorvaneController::m_iIOChannelLine;
    using CCorvaneController::m_iJoystickBoard;
    using CCorvaneController::m_iLocalError;
    using CCorvaneController::m_iMacroAxis;
    using CCorvaneController::m_iMacroCommandCount;
    using CCorvaneController::m_iMacroRecording;
    using CCorvaneController::m_iNrAnalogChannels;
    using CCorvaneController::m_iNrJoysticks;
    using CCorvaneController::m_iNrPresentBoards;
    using CCorvaneController::m_iNrTriggerOutputs;
    using CCorvaneController::m_iRefResult;
    using CCorvaneController::m_IsReferencing;
    using CCorvaneController::m_iTriggerBoard;
    using CCorvaneController::m_ParameterSet;
    using CCorvaneController::m_strMacroLine;
    using CCorvaneController::m_strUserStagesBasePath;
    using CCorvaneController::m_strZrStagesBasePath;
    using CCorvaneController::m_szIOChannelNames;

    CCorvaneAxis& Board(int i) { return *m_Axes.Get(i); }
};

// Stage parameter sets as a stage file would hold them.
struct StageRecipe {
    const char* name = "TESTSTAGE";
    bool stepper = false;
    long long cpuZ = 1000;
    long long cpuN = 1;
    int invert = 1;
    int radial = 0;
    int hatRef = 1;
    int noLimitSwitch = 0;
    int limitMode = 0;
    int p = 200, i = 10, d = 500, iLim = 2000;
    int stepperDc = 5, stepperHc = 3, stepperHt = 7;
    double velocity = 10;       // units per second
    double acceleration = 100;  // units per second squared
    double maxPositionError = 2;
    int referenceResult = 0;

    StageParameterSet Make() const {
        StageParameterSet s;
        s.SetStageName(name);
        s.Set(StageFields::kMotType, stepper ? 6 : 0);
        s.Set(StageFields::kMotFactor, 1.0);
        s.Set(StageFields::kMotCpuZ, cpuZ);
        s.Set(StageFields::kMotCpuN, cpuN);
        s.Set(StageFields::kMotInvert, invert);
        s.Set(StageFields::kMotRadial, radial);
        s.Set(StageFields::kMotHatRef, hatRef);
        s.Set(StageFields::kMotNoLimitSwitch, noLimitSwitch);
        s.Set(StageFields::kMotAchsLimMode, limitMode);
        s.Set(StageFields::kMotP, p);
        s.Set(StageFields::kMotI, i);
        s.Set(StageFields::kMotD, d);
        s.Set(StageFields::kMotILim, iLim);
        s.Set(StageFields::kMotStepperDc, stepperDc);
        s.Set(StageFields::kMotStepperHc, stepperHc);
        s.Set(StageFields::kMotStepperHt, stepperHt);
        s.Set(StageFields::kMotCurrentVel73, velocity);
        s.Set(StageFields::kMotCurrAccel11, acceleration);
        s.Set(StageFields::kMotMaxPosError, maxPositionError);
        s.Set(StageFields::kReferenceResult, referenceResult);
        return s;
    }
};

class ControllerFixture : public ::testing::Test {
  public:
    static constexpr int kCom = 7;
    static constexpr uint32_t kTimeScale = 20;

  protected:
    // The controller writes lines (the select bytes, "xx", "EF") and then clears the interface;
    // the lines must reach the boards all the same, as they do where a write returns only once
    // the bytes are on their way. A transport whose clear purges the output queue loses them on a
    // pseudo-terminal, now and then: the tests are skipped with the reason until it is mended.
    void SetUp() override {
        static const bool purges = TransportClearPurgesOutput();
        if (purges)
            GTEST_SKIP() << "the RS-232 transport's clear (IFclearComm) purges the output queue "
                            "(tcflush TCIOFLUSH), which drops lines written just before it on a "
                            "pseudo-terminal; the board scan cannot work reliably over it";
    }

    // Starts the chain described by the config text and connects a controller that scans the
    // first scanCount addresses.
    void Connect(const std::string& configText, int scanCount, bool byVersion = true) {
        StartChain(configText);
        ConnectController(scanCount, byVersion);
    }
    void StartChain(const std::string& configText) {
        corvane_sim::SimConfig config;
        config.ParseText(configText, "test");
        config.Finish();
        sim = std::make_unique<corvane_sim::CorvaneSim>(config);
        const std::string path = sim->Start();
        ::setenv(("WINPORT_COM" + std::to_string(kCom)).c_str(), path.c_str(), 1);
    }
    void ConnectController(int scanCount, bool byVersion = true) {
        m_iMaxNumberOfAxesForControllerSearch = scanCount;
        checkFeaturesByVersion = byVersion ? 1 : 0;
        controller = std::make_unique<TestController>(kCom, 57600);
        ASSERT_GE(controller->InterfaceID(), 0) << "port not opened";
    }
    void TearDown() override {
        controller.reset();
        if (sim) sim->Stop();
        m_iMaxNumberOfAxesForControllerSearch = 16;
        checkFeaturesByVersion = 1;
    }

    // Shorter time-outs for tests that provoke them.
    void SetTimeout(unsigned ms) { ASSERT_EQ(0, IFsetTimeout(controller->InterfaceID(), ms)); }

    void Apply(int axis, const StageRecipe& spec) {
        ASSERT_TRUE(controller->ApplyStageParameters(axis, spec.Make()))
            << controller->LocalError();
    }

    std::vector<std::string> Lines(int address) const { return sim->ReceivedLines(address); }

    // The library's waits and the simulated boards on a faster clock; first in, last out, so
    // that it spans the chain and the controller.
    winport::ScopedScaledClock fasterClock_{kTimeScale};
    std::unique_ptr<corvane_sim::CorvaneSim> sim;
    std::unique_ptr<TestController> controller;
};

// True when want appears in have in this order (other lines may lie between).
inline bool ContainsInOrder(const std::vector<std::string>& have,
                            const std::vector<std::string>& want) {
    size_t k = 0;
    for (const std::string& line : have)
        if (k < want.size() && line == want[k]) ++k;
    return k == want.size();
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "[" + l + "]";
    return s;
}

// An R-220 at 0 with limits at +-9000 around a reference at 0, fast enough for short moves.
inline const char* kServoAt0 =
    "[board 0]\n"
    "type = R-220\n"
    "travel = -10000..10000\n"
    "neg-limit = -9000\n"
    "pos-limit = 9000\n"
    "position = 2000\n"
    "velocity = 40000\n"
    "acceleration = 800000\n";
