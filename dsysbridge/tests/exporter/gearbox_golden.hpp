/*
 * Holds the whole import XML and error report expected when the Gearbox model with
 * AddMatesAndFrames is exported under the user, clock and revision that ExportTest::SetUp sets.
 * The instance tree repeats each placement with its children, while Assemblies and Parts give each
 * sub-assembly and used part configuration once. Rotation is the transpose of the host transform,
 * so QuarterTurnZ reads 0 -1 0 1 0 0 0 0 1. Mate geometry is written in its instance's frame:
 * Concentric1's point (2, 1, 0.5) on Shaft-2/Bracket-1 loses Shaft-2's (2, 0, 0) and quarter turn,
 * then Bracket-1's (0, 0, 0.5), giving 1 0 0.
 */
#pragma once
// The import XML and the error report of the Gearbox model with its mates and
// frames, written by hand from the rules of the format.

inline const char* const expectedGearbox = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<FyrnisImportXML version="2.0" xmlns="urn:orvane:Fyrnis:import" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<Created by="tester" on="03/04/26||05:06:07" using="Fyrnis Link Version 7.2" from="SolidWorks 27.1.0"/>
<ModelUnits mass="kilogram" length="millimeter"/>
<DataUnits mass="kilogram" length="meter"/>
<RootAssembly name="Gearbox" uid="Gearbox" version="3">
<AssemblyFile name="Gearbox.SLDASM" type="SolidWorks Assembly"/>
<InstanceTree>
<Instance name="Bracket-1" uid="Bracket-1" entityUid="Bracket*:*Default">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>1 0 0</Translation>
</Transform>
<VisualProperties>
<Ambient r="0" g="0" b="1" a="1"/>
<Diffuse r="0" g="0" b="1" a="1"/>
<Specular r="0" g="0" b="1" a="1"/>
<Emissive r="0" g="0" b="1" a="1"/>
<Shininess>0.25</Shininess>
</VisualProperties>
</Instance>
<Instance name="Shaft-1" uid="Shaft-1" grounded="true" entityUid="Shaft" rigid="true">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 1 0</Translation>
</Transform>
<Instance name="Bracket-1" uid="Bracket-1" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0 0.5</Translation>
</Transform>
</Instance>
<Instance name="Bracket-2" visible="false" uid="Bracket-2" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0.25 0 0</Translation>
</Transform>
</Instance>
<Instance name="Bracket-3" uid="Bracket-3" grounded="true" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0.25 0</Translation>
</Transform>
</Instance>
</Instance>
<Instance name="Shaft-2" uid="Shaft-2" entityUid="Shaft">
<Transform>
<Rotation>0 -1 0 1 0 0 0 0 1</Rotation>
<Translation>2 0 0</Translation>
</Transform>
<Instance name="Bracket-1" uid="Bracket-1" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0 0.5</Translation>
</Transform>
</Instance>
<Instance name="Bracket-2" visible="false" uid="Bracket-2" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0.25 0 0</Translation>
</Transform>
</Instance>
<Instance name="Bracket-3" uid="Bracket-3" grounded="true" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0.25 0</Translation>
</Transform>
</Instance>
</Instance>
</InstanceTree>
<Constraints>
<Coincident name="Coincident1">
<ConstraintGeometry geomType="plane">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>0 0 1</Axis>
</ConstraintGeometry>
<ConstraintGeometry geomType="plane">
<InstancePath>
<Uid>Shaft-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>0 0 1</Axis>
</ConstraintGeometry>
</Coincident>
<Concentric name="Concentric1">
<ConstraintGeometry geomType="cylinder">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0 0.5 0</Position>
<Axis>0 0 1</Axis>
</ConstraintGeometry>
<ConstraintGeometry geomType="cylinder">
<InstancePath>
<Uid>Shaft-2</Uid>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>1 0 0</Position>
<Axis>0 -1 0</Axis>
</ConstraintGeometry>
</Concentric>
<Perpendicular name="Perpendicular1">
<ConstraintGeometry geomType="line">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0 0 0.25</Position>
<Axis>1 0 0</Axis>
</ConstraintGeometry>
<ConstraintGeometry geomType="circle">
<InstancePath>
<Uid>Shaft-1</Uid>
</InstancePath>
<Position>0.5 0 0</Position>
<Axis>0 1 0</Axis>
</ConstraintGeometry>
</Perpendicular>
<Parallel name="Parallel1">
<ConstraintGeometry geomType="plane">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>0 1 0</Axis>
</ConstraintGeometry>
<ConstraintGeometry geomType="line">
<InstancePath>
<Uid>Shaft-1</Uid>
</InstancePath>
<Position>0 0.5 0</Position>
<Axis>0 1 0</Axis>
</ConstraintGeometry>
</Parallel>
<Tangent name="Tangent1">
<ConstraintGeometry geomType="sphere">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0.25 0 0</Position>
</ConstraintGeometry>
<ConstraintGeometry geomType="plane">
<InstancePath>
<Uid>Shaft-1</Uid>
</InstancePath>
<Position>0 0 0.75</Position>
<Axis>0 0 -1</Axis>
</ConstraintGeometry>
</Tangent>
<Distance name="Distance1">
<ConstraintGeometry geomType="point">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
</ConstraintGeometry>
<ConstraintGeometry geomType="cone">
<InstancePath>
<Uid>Shaft-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>0 0 1</Axis>
</ConstraintGeometry>
</Distance>
<Angle name="Angle1">
<ConstraintGeometry geomType="circle">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>0 0 1</Axis>
</ConstraintGeometry>
<ConstraintGeometry geomType="plane">
<InstancePath>
<Uid>Shaft-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>1 0 0</Axis>
</ConstraintGeometry>
</Angle>
<UnknownConstraint name="Gear1">
<ConstraintGeometry geomType="Unknown">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
</ConstraintGeometry>
<ConstraintGeometry geomType="Unknown">
<InstancePath>
<Uid>Shaft-1</Uid>
</InstancePath>
</ConstraintGeometry>
</UnknownConstraint>
</Constraints>
<Frames>
<Frame name="VARNLINK_Base" uid="VARNLINK_Base">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0 1</Translation>
</Transform>
</Frame>
<Frame name="Top_VARNLINK_Mid" uid="Top_VARNLINK_Mid">
<Transform>
<Rotation>0 -1 0 1 0 0 0 0 1</Rotation>
<Translation>0 0 0</Translation>
</Transform>
</Frame>
<Frame name="Axis_VARNLINK_" uid="Axis_VARNLINK_">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0.5 0 0</Translation>
</Transform>
</Frame>
</Frames>
</RootAssembly>
<Assemblies>
<Assembly name="Shaft" uid="Shaft" version="7">
<ModelUnits mass="kilogram" length="meter"/>
<AssemblyFile name="Shaft.SLDASM" type="SolidWorks Assembly"/>
<Constraints>
<Coincident name="ShaftCoincident">
<ConstraintGeometry geomType="plane">
<InstancePath>
<Uid>Bracket-1</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>0 0 1</Axis>
</ConstraintGeometry>
<ConstraintGeometry geomType="plane">
<InstancePath>
<Uid>Bracket-3</Uid>
</InstancePath>
<Position>0 0 0</Position>
<Axis>0 1 0</Axis>
</ConstraintGeometry>
</Coincident>
</Constraints>
<Frames>
<Frame name="VARNLINK_Shaft" uid="VARNLINK_Shaft">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0 0.25</Translation>
</Transform>
</Frame>
</Frames>
</Assembly>
</Assemblies>
<Parts>
<Part name="Bracket" uid="Bracket*:*Default" version="5">
<ModelUnits mass="kilogram" length="millimeter"/>
<PartFile name="Bracket.SLDPRT" type="SolidWorks Part"/>
<MassProperties>
<Mass>0.5</Mass>
<CenterOfMass>0.125 0 0.25</CenterOfMass>
<Inertia>0.5 0.25 0.75 0 0 -0.125</Inertia>
</MassProperties>
<GeometryFile name="Bracket_Default_sldprt.STEP" type="STEP"/>
<VisualProperties>
<Ambient r="0.5" g="0.25" b="0" a="0.75"/>
<Diffuse r="1" g="0.5" b="0" a="0.75"/>
<Specular r="0.25" g="0.125" b="0" a="0.75"/>
<Emissive r="0" g="0" b="0" a="0.75"/>
<Shininess>0.5</Shininess>
</VisualProperties>
<Frames>
<Frame name="VARNLINK_Hole" uid="VARNLINK_Hole">
<Transform>
<Rotation>0 -1 0 1 0 0 0 0 1</Rotation>
<Translation>0.125 0 0</Translation>
</Transform>
</Frame>
</Frames>
</Part>
<Part name="Bracket" uid="Bracket*:*Long" version="5">
<ModelUnits mass="kilogram" length="millimeter"/>
<PartFile name="Bracket.SLDPRT" type="SolidWorks Part"/>
<MassProperties>
<Mass>0.75</Mass>
<CenterOfMass>0 0.5 0</CenterOfMass>
<Inertia>1 1 0.5 0 0 0</Inertia>
</MassProperties>
<GeometryFile name="Bracket_Long_sldprt.STEP" type="STEP"/>
<Frames>
<Frame name="VARNLINK_Hole" uid="VARNLINK_Hole">
<Transform>
<Rotation>0 -1 0 1 0 0 0 0 1</Rotation>
<Translation>0.125 0 0</Translation>
</Transform>
</Frame>
</Frames>
</Part>
</Parts>
</FyrnisImportXML>
)";

// Each entry names the constrained instances, the constraint and the reason, then a dashed rule;
// Gearbox's mates come before Shaft's. Gear1 yields three entries, one for its type and one for
// each of its two unknown geometries, yet is still written as UnknownConstraint. Width1, lacking a
// second entity, and ShaftLoose, whose second entity has an empty component name, are left out of
// the XML and list only Bracket-1. The suppressed Hidden1 gets neither an element nor an entry.
inline const char* const expectedGearboxReport = R"(Constrained Instances: 'Bracket-1', 'Shaft-1'
Constraint Name: Gear1
Error Details: Constraint is not supported. The constraint has been exported as unknown constraint.
---------------------------------------------------------------------------------
Constrained Instances: 'Bracket-1', 'Shaft-1'
Constraint Name: Gear1
Error Details: Constraint geometry is not supported. The constraint geometry has been exported as unknown geometry.
---------------------------------------------------------------------------------
Constrained Instances: 'Bracket-1', 'Shaft-1'
Constraint Name: Gear1
Error Details: Constraint geometry is not supported. The constraint geometry has been exported as unknown geometry.
---------------------------------------------------------------------------------
Constrained Instances: 'Bracket-1'
Constraint Name: Width1
Error Details: Constraint is not supported. The constraint has been ignored.
---------------------------------------------------------------------------------
Constrained Instances: 'Bracket-1'
Constraint Name: ShaftLoose
Error Details: Constrained components are not resolved. Resolve components and try again. The constraint has been ignored.
---------------------------------------------------------------------------------
)";
