#pragma once

#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"

#include <boost/shared_ptr.hpp>

#include <string>

namespace modelcore {

class CadModel;
class VarnModel;

/// Turns one CAD model into one multibody model and writes it as a Plenra XML
/// file, with a log of the constraints that had to become welds.
class MODELCORE_API Cad2Varn {
public:
    /// Shares the CAD model (may be empty) and copies the five texts.
    Cad2Varn(boost::shared_ptr<CadModel> cadModel, const std::string &createdUsing,
             const std::string &createdFrom, const std::string &createdOn,
             const std::string &createdBy, const std::string &modelName);
    /// Member-wise: the copy shares the CAD model and the converted model.
    Cad2Varn(const Cad2Varn &other);
    /// Member-wise, as the copy constructor.
    Cad2Varn &operator=(const Cad2Varn &other);
    virtual ~Cad2Varn();

    /// Tolerances that the next conversion publishes to the joint inference.
    void setTolerances(double linear, double angular, double relative);

    /// Builds a new multibody model and log: 0, 2 without a CAD model, or the
    /// first failing step's result. A failed conversion keeps no model.
    /// Holds ConversionLock throughout: conversions on other threads wait.
    TavitError convertToVarnModel();

    /// The model of the last successful conversion, or empty.
    boost::shared_ptr<VarnModel> getVarnModel();

    /// Converts when no model is held, writes the file and, when constraints
    /// became welds, replaces log by the conversion log and returns 4.
    TavitError writeToXML(std::string &log, const std::string &fileName);

private:
    boost::shared_ptr<CadModel> cadModel;
    boost::shared_ptr<VarnModel> varnModel;
    std::string createdUsing;
    std::string createdFrom;
    std::string createdOn;
    std::string createdBy;
    std::string modelName;
    double linearTolerance;
    double angularTolerance;
    double relativeTolerance;
    std::string errorLog;
};

} // namespace modelcore
